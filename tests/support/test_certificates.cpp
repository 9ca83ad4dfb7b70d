#include "support/test_certificates.h"

#include <memory>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tovalen::testsupport {
namespace {

/// A fresh EC key (fast to make) and a certificate request or a self-signed certificate for it.
std::vector<std::string> NewKeyCommand(const std::string& key, const std::string& out, const std::string& subject,
                                       bool selfSigned) {
    std::vector<std::string> argv = {
        "openssl", "req",  "-newkey", "ec",    "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
        key,       "-out", out,       "-subj", subject};
    // Without -x509 the output is a certificate request for the CA to sign; -days 2 keeps both
    // kinds short-lived.
    if (selfSigned)
        argv.insert(argv.end(), {"-x509", "-days", "2"});
    return argv;
}

TestCertificates Make(const TempDir& dir) {
    TestCertificates certs;
    if (!dir.Valid())
        return certs;
    certs.caFile = dir.File("ca.pem");
    certs.serverCertFile = dir.File("server.pem");
    certs.serverKeyFile = dir.File("server.key");
    certs.selfSignedCertFile = dir.File("self.pem");
    certs.selfSignedKeyFile = dir.File("self.key");
    const std::string caKey = dir.File("ca.key");
    const std::string request = dir.File("server.csr");
    const std::string extensions = dir.File("server.ext");
    if (!dir.Write("server.ext", "basicConstraints=CA:FALSE\n"
                                 "keyUsage=digitalSignature,keyEncipherment\n"
                                 "extendedKeyUsage=serverAuth\n"
                                 "subjectAltName=IP:127.0.0.1\n"))
        return certs;

    std::vector<std::string> ca = NewKeyCommand(caKey, certs.caFile, "/CN=Tovalen Test CA", true);
    // Marks the CA certificate as one that may sign certificates.
    ca.insert(ca.end(),
              {"-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    std::vector<std::string> self =
        NewKeyCommand(certs.selfSignedKeyFile, certs.selfSignedCertFile, "/CN=127.0.0.1", true);
    self.insert(self.end(), {"-addext", "subjectAltName=IP:127.0.0.1"});

    // && runs the commands in order and stops at the first failure: the CA must exist before it
    // signs the request.
    certs.valid =
        RunProgram(ca) == 0 && RunProgram(NewKeyCommand(certs.serverKeyFile, request, "/CN=127.0.0.1", false)) == 0 &&
        RunProgram({"openssl", "x509", "-req", "-in", request, "-CA", certs.caFile, "-CAkey", caKey, "-CAcreateserial",
                    "-out", certs.serverCertFile, "-days", "2", "-extfile", extensions}) == 0 &&
        RunProgram(self) == 0;
    return certs;
}

} // namespace

const TestCertificates& TestCertificates::Get() {
    // Constructed before certs and so destroyed after them; the files remain until the process
    // exits.
    static const TempDir dir;
    static const TestCertificates certs = Make(dir);
    return certs;
}

} // namespace tovalen::testsupport
