#pragma once
// WatchListDialog: the words the user follows, listed, added and removed.

#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tovalen::app {

/// A small non-modal dialog over the watch list file at `path`: it lists the file's words, adds the word typed
/// in its line edit and removes the selected one, saving the file at once; the file's problems (skipped lines)
/// and why an edit failed show in its one status line. Each edit reads the file afresh, so that words added
/// meanwhile (from the keyword menu, by hand) are kept. `changed` follows every saved edit.
class WatchListDialog final : public QDialog {
    Q_OBJECT
public:
    WatchListDialog(std::string path, QWidget* parent);

    /// Reads the file again and shows its words and problems.
    void Reload();
    void AddTypedWord();
    void RemoveSelectedWord();

signals:
    void changed();

private:
    void ShowStatus(const QString& text);

    std::string m_path;
    QListWidget* m_words = nullptr;
    QLineEdit* m_newWord = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_status = nullptr;
};

/// One line for a watch list's problems: the first of them, and how many more there are; empty without any.
QString ProblemsLine(const std::vector<std::string>& problems);

} // namespace tovalen::app
