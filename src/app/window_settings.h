#pragma once
// The window's choices that outlive it: tovalen.conf in the user's configuration folder.

#include <string>

namespace tovalen::app {

/// The file of the window's choices, INI: `[refresh] intervalMinutes=N` (0, the default, turns auto-refresh
/// off) and `[window] keepRunningOnClose=true|false` (false by default). Reading it never fails: a missing,
/// unreadable or damaged file, or a value out of range, gives the defaults. Each setter writes the file at
/// once. Without a path nothing is read or written. Use it on the UI thread.
class WindowSettings {
public:
    static constexpr int MaxIntervalMinutes = 24 * 60;

    explicit WindowSettings(std::string path);

    int IntervalMinutes() const { return m_intervalMinutes; }
    bool KeepRunningOnClose() const { return m_keepRunningOnClose; }
    /// Takes `minutes` (0 up to MaxIntervalMinutes) and writes the file; false when it could not be written.
    bool SetIntervalMinutes(int minutes);
    bool SetKeepRunningOnClose(bool keep);
    const std::string& Path() const { return m_path; }

private:
    void Load();
    bool Save() const;

    std::string m_path;
    int m_intervalMinutes = 0;
    bool m_keepRunningOnClose = false;
};

/// `$XDG_CONFIG_HOME/tovalen/tovalen.conf` (`~/.config/tovalen/tovalen.conf` when it is not set); empty when
/// no home folder is known.
std::string DefaultSettingsPath();

} // namespace tovalen::app
