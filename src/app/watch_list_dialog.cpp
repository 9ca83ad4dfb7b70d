/*
 * Implements a dialog that edits the watch list file. Each edit loads the file, changes it, saves
 * it and then reloads the view. Failures and the file's own problems appear in one status label
 * that hides itself when empty. The changed signal is emitted only after a save succeeds.
 */
#include "app/watch_list_dialog.h"

#include <string_view>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "watch/watch_list.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// For example, three problems give the first one followed by "（另有 2 处）"; a single problem is shown
// alone.
QString ProblemsLine(const std::vector<std::string>& problems) {
    if (problems.empty())
        return {};
    QString line = FromUtf8(problems.front());
    if (problems.size() > 1)
        line += u"（另有 %1 处）"_s.arg(problems.size() - 1);
    return line;
}

WatchListDialog::WatchListDialog(std::string path, QWidget* parent)
    : QDialog(parent)
    , m_path(std::move(path)) {
    setObjectName(u"watchListDialog"_s);
    setWindowTitle(u"关注列表"_s);
    setModal(false);

    // The widgets are children of the dialog, so Qt deletes them with it.
    m_words = new QListWidget(this);
    m_words->setObjectName(u"watchWords"_s);
    m_words->setSelectionMode(QAbstractItemView::SingleSelection);
    m_newWord = new QLineEdit(this);
    m_newWord->setObjectName(u"watchWordEdit"_s);
    m_newWord->setPlaceholderText(u"要关注的词"_s);
    m_add = new QPushButton(u"添加(&A)"_s, this);
    m_add->setObjectName(u"addWatchWordButton"_s);
    m_remove = new QPushButton(u"删除(&D)"_s, this);
    m_remove->setObjectName(u"removeWatchWordButton"_s);
    m_status = new QLabel(this);
    m_status->setObjectName(u"watchListStatus"_s);
    // Problems quote the file's lines: text, never markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);

    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_newWord, 1);
    addRow->addWidget(m_add);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_words, 1);
    layout->addLayout(addRow);
    layout->addWidget(m_remove);
    layout->addWidget(m_status);

    connect(m_add, &QPushButton::clicked, this, &WatchListDialog::AddTypedWord);
    connect(m_newWord, &QLineEdit::returnPressed, this, &WatchListDialog::AddTypedWord);
    connect(m_remove, &QPushButton::clicked, this, &WatchListDialog::RemoveSelectedWord);
    // Enter in the line edit adds the word; no button closes the dialog behind the user's back.
    m_add->setAutoDefault(false);
    m_remove->setAutoDefault(false);
    resize(280, 320);
    // The list is filled from the file before the dialog is first shown.
    Reload();
}

void WatchListDialog::Reload() {
    const watch::WatchList list = watch::WatchList::Load(m_path);
    m_words->clear();
    for (const std::string& word : list.Words())
        m_words->addItem(FromUtf8(word));
    ShowStatus(ProblemsLine(list.Problems()));
}

void WatchListDialog::AddTypedWord() {
    // The text is passed as UTF-8 to match the list's std::string words. Add decides what to
    // refuse, and a non-empty return is its reason.
    const QByteArray word = m_newWord->text().toUtf8();
    watch::WatchList list = watch::WatchList::Load(m_path);
    std::string why = list.Add(std::string_view(word.constData(), static_cast<std::size_t>(word.size())));
    // The file is saved only when Add accepted the word; the message from either step is what gets
    // shown.
    if (why.empty())
        why = list.Save(m_path);
    if (!why.empty()) {
        ShowStatus(FromUtf8(why));
        return;
    }
    // The typed text stays in the line edit when the edit fails, so the user can correct it.
    m_newWord->clear();
    Reload();
    emit changed();
}

void WatchListDialog::RemoveSelectedWord() {
    const QListWidgetItem* selected = m_words->currentItem();
    // The current item can be set with nothing selected, and only an actually selected word is
    // removed.
    if (!selected || !selected->isSelected())
        return;
    const QByteArray word = selected->text().toUtf8();
    watch::WatchList list = watch::WatchList::Load(m_path);
    std::string why;
    // The word is looked up in the freshly read file, so it may have been removed meanwhile; in
    // that case nothing is saved.
    if (!list.Remove(std::string_view(word.constData(), static_cast<std::size_t>(word.size()))))
        why = "no longer in the list";
    else
        why = list.Save(m_path);
    // The view is reloaded even on failure so it matches the file. The reload comes before
    // ShowStatus, because Reload's own status would otherwise overwrite the error.
    Reload();
    if (!why.empty()) {
        ShowStatus(FromUtf8(why));
        return;
    }
    emit changed();
}

void WatchListDialog::ShowStatus(const QString& text) {
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

} // namespace tovalen::app
