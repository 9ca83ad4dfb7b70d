// Where the history file lives.

#include "history/history_path.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovalen::history {
namespace {

// Each case sets or unsets XDG_DATA_HOME with HOME fixed; an empty or relative value falls back to
// HOME's .local/share, just as an unset one does.
TEST(HistoryPath, DefaultPathFollowsXdgDataHome) {
    struct Case {
        const char* xdg; // nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/data/me", "/data/me/tovalen/history.sqlite3"},
        {nullptr, "/home/someone/.local/share/tovalen/history.sqlite3"},
        {"", "/home/someone/.local/share/tovalen/history.sqlite3"},
        {"relative/data", "/home/someone/.local/share/tovalen/history.sqlite3"},
    };
    // Saves both variables so the environment is put back afterwards; an unset HOME comes back set
    // but empty.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldXdgValue = std::getenv("XDG_DATA_HOME");
    // An optional keeps unset apart from empty, since the two are restored differently below.
    const std::optional<std::string> oldXdg = oldXdgValue ? std::optional<std::string>(oldXdgValue) : std::nullopt;
    setenv("HOME", "/home/someone", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(DefaultHistoryPath(), c.expected);
    }
    // EXPECT_EQ failures do not leave the test, so this restore still runs.
    setenv("HOME", oldHome.c_str(), 1);
    if (oldXdg)
        setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace tovalen::history
