#pragma once
// Fetching the shown board again every few minutes, and the choice of how often.

#include <chrono>
#include <memory>

#include <QObject>
#include <QTimer>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace tovalen::app {

class WindowSettings;

/// The auto-refresh choice and its timer. Menu() offers the choices 0 (off), 5, 10, 30 and 60 minutes, checkable
/// and exclusive (the board tree's context menu, and the tray menu takes its actions); a choice is written to
/// the settings at once. due() fires once per interval after the latest Restart(), which every refresh calls,
/// so the shown board is fetched again the chosen minutes after it was last fetched. Off, no timer runs at all.
class AutoRefresh final : public QObject {
    Q_OBJECT
public:
    static constexpr int Choices[] = {0, 5, 10, 30, 60};

    /// The menu is a child of `menuParent`; auto-refresh is off until UseSettings says otherwise.
    explicit AutoRefresh(QWidget* menuParent);
    ~AutoRefresh() override;

    /// Takes the choice from `settings` and saves every later one there.
    void UseSettings(std::shared_ptr<WindowSettings> settings);

    int IntervalMinutes() const { return m_minutes; }
    /// Takes a choice (0 up to a day), checks its action, saves it and starts the countdown again.
    void SetIntervalMinutes(int minutes);
    /// The countdown starts again from now; nothing runs while auto-refresh is off.
    void Restart();
    /// No refresh is due any more, until the next Restart() or choice.
    void Stop() { m_timer.stop(); }
    bool Running() const { return m_timer.isActive(); }
    std::chrono::milliseconds Interval() const;

    QMenu* Menu() const { return m_menu; }
    /// For tests only: every choice but 0 means `interval` instead of its minutes.
    void SetTestInterval(std::chrono::milliseconds interval);

signals:
    /// The chosen minutes have passed since the latest refresh started.
    void due();

private:
    QAction* ActionFor(int minutes);

    std::shared_ptr<WindowSettings> m_settings;
    int m_minutes = 0;
    std::chrono::milliseconds m_testInterval{0};
    QTimer m_timer;
    QMenu* m_menu = nullptr;
    QActionGroup* m_choices = nullptr;
};

} // namespace tovalen::app
