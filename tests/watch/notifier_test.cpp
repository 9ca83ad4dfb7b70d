// The command line's notifier against a private session bus (a dbus-daemon of the test's own, at an address in
// a temporary folder) with a recording notification service on it: the exact Notify call, the markup escape
// where the service asks for it, and one line for a bus or a service that is not there.

#include "watch/notifier.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/pages.h"
#include "support/temp_dir.h"

namespace tovalen::watch {
namespace {

using testsupport::ChildProcess;
using testsupport::TempDir;

/// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value)
        : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

/// Waits, within a bound far beyond what is needed, for a file to appear.
bool AppearsSoon(const std::filesystem::path& path) {
    for (int i = 0; i < 400 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return std::filesystem::exists(path);
}

std::vector<nlohmann::json> Calls(const std::string& log) {
    std::vector<nlohmann::json> calls;
    const std::string text = testsupport::ReadFileBytes(log).value_or("");
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        calls.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    return calls;
}

/// A session bus of the test's own; the recorder is started on it by each test that wants a service.
class NotifierTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(TOVALEN_DBUS_DAEMON).empty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(m_folder.Valid());
        m_daemon.emplace(std::vector<std::string>{TOVALEN_DBUS_DAEMON, "--session", "--nofork",
                                                  "--address=unix:path=" + m_folder.File("bus")});
        ASSERT_TRUE(AppearsSoon(m_folder.File("bus"))) << "the bus did not start";
        m_address.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_folder.File("bus"));
    }

    /// Starts the recording service; false when it did not take its name.
    bool StartService(std::vector<std::string> options = {}) {
        std::vector<std::string> argv{TOVALEN_NOTIFICATION_RECORDER, Log()};
        argv.insert(argv.end(), options.begin(), options.end());
        m_service.emplace(argv);
        return AppearsSoon(Log());
    }

    std::string Log() const { return m_folder.File("calls.jsonl"); }

    TempDir m_folder;
    std::optional<ChildProcess> m_daemon;
    std::optional<ScopedVariable> m_address;
    std::optional<ChildProcess> m_service; // ended before the bus
};

TEST_F(NotifierTest, SendsOneNotifyCallInTheAnnouncedShape) {
    ASSERT_TRUE(StartService());
    Notifier notifier;
    ASSERT_EQ(notifier.Problem(), "");
    const std::vector<Match> fresh{{0, "1", "长江大桥 & <隧道>", "大桥"}, {2, "3", "大桥夜景", "大桥"}};
    const Notifier::Sent sent = notifier.Send(AnnouncementFor("实时热点", fresh));
    EXPECT_EQ(sent.problem, "");
    EXPECT_EQ(sent.id, 1u);

    const std::vector<nlohmann::json> calls = Calls(Log());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], nlohmann::json::parse(R"({
        "app_name": "Tovalen", "replaces_id": 0, "app_icon": "tovalen", "summary": "实时热点",
        "body": "1. 长江大桥 & <隧道>\n3. 大桥夜景", "actions": ["default", "查看"],
        "hints": {"desktop-entry": "tovalen"}, "expire_timeout": -1})"));
}

TEST_F(NotifierTest, EscapesTheBodyForAServiceThatReadsMarkup) {
    ASSERT_TRUE(StartService({"--markup"}));
    Notifier notifier;
    const Notifier::Sent sent =
        notifier.Send(AnnouncementFor("实时热点", std::vector<Match>{{0, "1", "A&B <i>", "a"}}));
    EXPECT_EQ(sent.problem, "");
    const std::vector<nlohmann::json> calls = Calls(Log());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["body"], "1. A&amp;B &lt;i&gt;");
    EXPECT_EQ(calls[0]["summary"], "实时热点");
}

TEST_F(NotifierTest, ABusWithoutTheServiceSendsNothingAndSaysSo) {
    Notifier notifier;
    ASSERT_EQ(notifier.Problem(), "");
    const Notifier::Sent sent =
        notifier.Send(AnnouncementFor("实时热点", std::vector<Match>{{0, "1", "长江", "长江"}}));
    EXPECT_EQ(sent.id, 0u);
    EXPECT_EQ(sent.problem, "no notification service on the session bus");
}

// No bus where the variable points, and none where a login session's bus would be.
TEST(Notifier, NoBusIsOneLine) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    {
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.File("nothing"));
        Notifier notifier;
        EXPECT_EQ(notifier.Problem(),
                  "no session bus at unix:path=" + folder.File("nothing") + " (No such file or directory)");
        const Notifier::Sent sent = notifier.Send(AnnouncementFor("实时热点", {}));
        EXPECT_EQ(sent.problem, notifier.Problem());
    }
    {
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.File("run user"));
        EXPECT_EQ(Notifier().Problem(),
                  "no session bus at unix:path=" + folder.File("run%20user") + "/bus (No such file or directory)");
    }
}

} // namespace
} // namespace tovalen::watch
