#include "support/run_tovalen.h"

#include <cstdlib>

#include "support/closed_port.h"
#include "support/temp_dir.h"

namespace tovalen::testsupport {

namespace {

// Every program these tests start, whichever way, keeps its history in a folder of the test process that
// goes with it, never in the user's own: XDG_DATA_HOME is set before any test runs. Tests that look at the
// history give each run a folder of their own.
struct TestDataHome {
    TestDataHome() {
        // A folder that cannot be made leaves a path that cannot be created either, never the user's.
        setenv("XDG_DATA_HOME", folder.Valid() ? folder.Path().c_str() : "/dev/null/tovalen-test", 1);
    }
    TempDir folder;
};
const TestDataHome testDataHome;

} // namespace

std::map<std::string, std::optional<std::string>> SiteEnvironment(const RankingSite& site) {
    return {{"TOVALEN_BOARD_URL", site.BoardUrlPrefix()}, {"TOVALEN_API_URL", site.ApiUrlPrefix()}};
}

CapturedRun RunTovalen(const std::vector<std::string>& arguments, CaptureOptions options) {
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(ClosedPort());
    auto& environment = options.environment;
    environment.try_emplace("DISPLAY", std::nullopt);
    environment.try_emplace("WAYLAND_DISPLAY", std::nullopt);
    environment.try_emplace("QT_QPA_PLATFORM", std::nullopt);
    environment.try_emplace("TOVALEN_PROXY_USER", std::nullopt);
    environment.try_emplace("TOVALEN_BOARD_URL", nowhere + "/buzz?b=");
    environment.try_emplace("TOVALEN_API_URL", nowhere + "/api/board?platform=pc&tab=");
    std::vector<std::string> argv{TOVALEN_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunCaptured(argv, options);
}

} // namespace tovalen::testsupport
