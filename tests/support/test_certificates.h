#pragma once

#include <string>

namespace tovalen::testsupport {

/// Certificates for HTTPS tests on 127.0.0.1, made with the openssl command line once per test program in a
/// temporary folder: a test CA, a server certificate that it signed (SAN IP:127.0.0.1), and a self-signed
/// certificate for the same address that nothing trusts. All files are PEM.
struct TestCertificates {
    bool valid = false;
    std::string caFile;
    std::string serverCertFile;
    std::string serverKeyFile;
    std::string selfSignedCertFile;
    std::string selfSignedKeyFile;

    /// The process-wide set, made on first use; `valid` is false when openssl is missing or failed.
    static const TestCertificates& Get();
};

} // namespace tovalen::testsupport
