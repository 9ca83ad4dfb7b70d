#include "app/window_settings.h"

#include <filesystem>
#include <utility>

#include <QFileInfo>
#include <QSettings>

#include "folders/user_folders.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;

namespace {

const QString IntervalKey = u"refresh/intervalMinutes"_s;
const QString KeepRunningKey = u"window/keepRunningOnClose"_s;

QString PathOf(const std::string& path) {
    return QString::fromStdString(path);
}

} // namespace

WindowSettings::WindowSettings(std::string path)
    : m_path(std::move(path)) {
    Load();
}

// Every value is checked as text: QSettings would take "yes" or "maybe" for true and a float for a number.
void WindowSettings::Load() {
    if (m_path.empty() || !QFileInfo(PathOf(m_path)).isFile())
        return;
    // The reader is lenient (a damaged line is skipped) and its status is not: QSettings caches a file per
    // process, and only the first reading of a damaged one reports it. What counts is the values.
    const QSettings file(PathOf(m_path), QSettings::IniFormat);
    bool ok = false;
    const int minutes = file.value(IntervalKey).toString().trimmed().toInt(&ok);
    if (ok && minutes >= 0 && minutes <= MaxIntervalMinutes)
        m_intervalMinutes = minutes;
    m_keepRunningOnClose = file.value(KeepRunningKey).toString().trimmed() == u"true"_s;
}

bool WindowSettings::SetIntervalMinutes(int minutes) {
    if (minutes < 0 || minutes > MaxIntervalMinutes)
        return false;
    m_intervalMinutes = minutes;
    return Save();
}

bool WindowSettings::SetKeepRunningOnClose(bool keep) {
    m_keepRunningOnClose = keep;
    return Save();
}

// The whole file is written again from what is held, so a damaged file is replaced by a sound one.
bool WindowSettings::Save() const {
    if (m_path.empty())
        return false;
    if (!folders::CreateFolders(std::filesystem::path(m_path).parent_path().string()))
        return false;
    QSettings file(PathOf(m_path), QSettings::IniFormat);
    file.clear();
    file.setValue(IntervalKey, m_intervalMinutes);
    file.setValue(KeepRunningKey, m_keepRunningOnClose);
    file.sync();
    return file.status() != QSettings::AccessError;
}

std::string DefaultSettingsPath() {
    const std::string folder = folders::XdgFolder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / "tovalen" / "tovalen.conf").string();
}

} // namespace tovalen::app
