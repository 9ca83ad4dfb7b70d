/*
 * Keeps the auto-refresh menu, its checked action and its timer in step: a choice from the menu,
 * from the settings or from code goes through SetIntervalMinutes, which checks the matching
 * action, saves a changed value and restarts the timer through Restart. Interval turns the minutes
 * into the timer's period, where zero stops the timer.
 */
#include "app/auto_refresh.h"

#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "app/window_settings.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;

namespace {

QString ChoiceText(int minutes) {
    return minutes == 0 ? u"不自动刷新"_s : u"每 %1 分钟刷新"_s.arg(minutes);
}

} // namespace

AutoRefresh::AutoRefresh(QWidget* menuParent)
    : QObject(menuParent) {
    setObjectName(u"autoRefresh"_s);
    // Minutes need no precision finer than a second; a coarse timer lets the system bundle its wake-ups.
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AutoRefresh::due);

    m_menu = new QMenu(menuParent);
    m_menu->setObjectName(u"autoRefreshMenu"_s);
    m_menu->setTitle(u"自动刷新(&A)"_s);
    m_choices = new QActionGroup(m_menu);
    m_choices->setExclusive(true);
    for (const int minutes : Choices)
        ActionFor(minutes);
    // The loop above already made the action for 0, so this only finds it and checks it.
    ActionFor(0)->setChecked(true);
}

AutoRefresh::~AutoRefresh() = default;

void AutoRefresh::UseSettings(std::shared_ptr<WindowSettings> settings) {
    m_settings = std::move(settings);
    if (m_settings)
        SetIntervalMinutes(m_settings->IntervalMinutes());
}

// The file may name minutes that the menu does not offer; they get an action of their own, so that the menu
// still shows what is in force.
QAction* AutoRefresh::ActionFor(int minutes) {
    const QString name = u"autoRefresh%1"_s.arg(minutes);
    for (QAction* action : m_choices->actions()) {
        if (action->objectName() == name)
            return action;
    }
    auto* action = new QAction(ChoiceText(minutes), m_choices);
    action->setObjectName(name);
    action->setCheckable(true);
    m_menu->addAction(action);
    // Each action captures its own minutes by value, so triggering it sets exactly that choice.
    connect(action, &QAction::triggered, this, [this, minutes] { SetIntervalMinutes(minutes); });
    return action;
}

void AutoRefresh::SetIntervalMinutes(int minutes) {
    // A value out of range, such as -1, is ignored: the choice, the settings and the timer stay as
    // they were.
    if (minutes < 0 || minutes > WindowSettings::MaxIntervalMinutes)
        return;
    ActionFor(minutes)->setChecked(true);
    // The comparison skips a write when UseSettings passes back the value it has just read from
    // the settings.
    if (m_settings && m_settings->IntervalMinutes() != minutes)
        m_settings->SetIntervalMinutes(minutes);
    m_minutes = minutes;
    Restart();
}

std::chrono::milliseconds AutoRefresh::Interval() const {
    if (m_minutes == 0)
        return std::chrono::milliseconds(0);
    // The test interval replaces only a nonzero choice, so it never turns on auto-refresh while it
    // is off.
    if (m_testInterval.count() > 0)
        return m_testInterval;
    return std::chrono::minutes(m_minutes);
}

void AutoRefresh::Restart() {
    const std::chrono::milliseconds interval = Interval();
    if (interval.count() == 0) {
        m_timer.stop();
        return;
    }
    // Intervals under a minute come only from the test interval; a very coarse timer would round
    // them to whole seconds.
    m_timer.setTimerType(interval < std::chrono::minutes(1) ? Qt::CoarseTimer : Qt::VeryCoarseTimer);
    m_timer.start(interval);
}

void AutoRefresh::SetTestInterval(std::chrono::milliseconds interval) {
    m_testInterval = interval;
    Restart();
}

} // namespace tovalen::app
