#pragma once

#include <memory>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tovalen::testsupport {

/// A real forward proxy for tests: tinyproxy in the foreground on 127.0.0.1 and a free port, with its own
/// configuration in a temporary folder, Basic authentication required, CONNECT allowed to any port. Stopped
/// by its pid in the destructor.
class ForwardProxy {
public:
    /// True when tinyproxy is installed; tests skip themselves otherwise.
    static bool Available();

    ForwardProxy(const std::string& user, const std::string& password);
    ~ForwardProxy();
    ForwardProxy(const ForwardProxy&) = delete;
    ForwardProxy& operator=(const ForwardProxy&) = delete;

    /// True once the proxy accepts connections.
    bool Running() const { return m_running; }
    /// "127.0.0.1:<port>", the form a proxy option takes.
    std::string Address() const;

private:
    TempDir m_dir;
    int m_port = -1;
    std::unique_ptr<ChildProcess> m_process;
    bool m_running = false;
};

} // namespace tovalen::testsupport
