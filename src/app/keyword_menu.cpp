/*
 * Implements the ranking list's right-click menu. Each item reads the list's selected row when it
 * fires, acts on that keyword and reports through statusText. The history and watch items start
 * disabled, and only SetHistory and SetWatchListPath enable them. Their slots check the same state
 * again because they can also be called directly, as the window does with CopyKeywordQuietly on a
 * double-click. Searches go through a replaceable opener function rather than straight to the
 * desktop services.
 */
#include "app/keyword_menu.h"

#include <string_view>

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "app/history_dialog.h"
#include "app/rank_list_view.h"
#include "app/search_address.h"
#include "history/history_store.h"
#include "watch/watch_list.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;

// Reading the text back is the only sign of success: a clipboard that ignores setText still
// returns its old text, so setting "a" while it holds "b" gives false and CopyKeyword shows no
// status line.
bool SetClipboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    return clipboard->text() == text;
}

KeywordMenu::KeywordMenu(RankListView& list, QWidget* parent)
    : QMenu(parent)
    , m_list(list)
    , m_urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(u"keywordMenu"_s);
    addAction(u"复制热点词(&C)"_s, this, &KeywordMenu::CopyKeyword)->setObjectName(u"copyKeywordAction"_s);
    addSeparator();
    addAction(u"百度搜索热点词(&E)"_s, this, &KeywordMenu::OpenWebSearch)->setObjectName(u"webSearchAction"_s);
    addAction(u"微博搜索热点词(&B)"_s, this, &KeywordMenu::OpenMicroblogSearch)
        ->setObjectName(u"microblogSearchAction"_s);
    addSeparator();
    m_historyAction = addAction(u"历史走势(&H)"_s, this, &KeywordMenu::ShowKeywordHistory);
    m_historyAction->setObjectName(u"historyAction"_s);
    // Stays disabled until SetHistory supplies a store; ShowKeywordHistory still returns early on
    // a null store.
    m_historyAction->setEnabled(false);
    addSeparator();
    m_watchAction = addAction(u"关注此词(&W)"_s, this, &KeywordMenu::WatchKeyword);
    m_watchAction->setObjectName(u"watchKeywordAction"_s);
    m_watchAction->setEnabled(false);
    m_watchListAction = addAction(u"关注列表…(&L)"_s, this, &KeywordMenu::watchListRequested);
    m_watchListAction->setObjectName(u"watchListAction"_s);
    m_watchListAction->setEnabled(false);
}

void KeywordMenu::PopUpAtPointer() {
    popup(QCursor::pos() + QPoint(3, 3));
}

void KeywordMenu::PopUpAtSelectedRow() {
    QPoint at;
    // Column 1 holds the keyword; with no row selected item() gives null, so `at` stays at (0,0),
    // the viewport's top left corner.
    if (const QTableWidgetItem* keyword = m_list.item(m_list.SelectedRow(), 1)) {
        m_list.scrollToItem(keyword);
        at = m_list.visualItemRect(keyword).bottomLeft();
    }
    popup(m_list.viewport()->mapToGlobal(at));
}

void KeywordMenu::CopyKeyword() {
    const QString keyword = m_list.SelectedKeyword();
    if (SetClipboardText(keyword))
        emit statusText(u"复制热点词["_s + keyword + u"]成功。"_s);
}

void KeywordMenu::OpenWebSearch() {
    const QString keyword = m_list.SelectedKeyword();
    m_urlOpener(WebSearchAddress(keyword));
    emit statusText(u"已打开百度搜索["_s + keyword + u"]，请在浏览器查看。"_s);
}

void KeywordMenu::OpenMicroblogSearch() {
    const QString keyword = m_list.SelectedKeyword();
    m_urlOpener(MicroblogSearchAddress(keyword));
    emit statusText(u"已打开微博搜索["_s + keyword + u"]，请在浏览器查看。"_s);
}

void KeywordMenu::ShowKeywordHistory() {
    if (!m_history || m_list.SelectedRow() < 0)
        return;
    app::ShowKeywordHistory(parentWidget(), m_history->path(), m_list.SelectedKeyword(), m_boardId);
}

void KeywordMenu::CopyKeywordQuietly() {
    if (m_list.SelectedRow() >= 0)
        SetClipboardText(m_list.SelectedKeyword());
}

void KeywordMenu::WatchKeyword() {
    if (m_watchListPath.empty() || m_list.SelectedRow() < 0)
        return;
    const QString keyword = m_list.SelectedKeyword();
    const QByteArray word = keyword.toUtf8();
    // Read afresh: the dialog, the command line's user or an editor may have changed the file since.
    watch::WatchList list = watch::WatchList::Load(m_watchListPath);
    std::string why = list.Add(std::string_view(word.constData(), static_cast<std::size_t>(word.size())));
    // Save runs only when Add succeeded; the first non-empty reason is shown, and watchListChanged
    // fires only after a successful save.
    if (why.empty())
        why = list.Save(m_watchListPath);
    if (!why.empty()) {
        emit statusText(u"未能关注["_s + keyword + u"]："_s + QString::fromStdString(why));
        return;
    }
    emit statusText(u"已关注["_s + keyword + u"]。"_s);
    emit watchListChanged();
}

void KeywordMenu::SetWatchListPath(std::string path) {
    m_watchListPath = std::move(path);
    m_watchAction->setEnabled(!m_watchListPath.empty());
    m_watchListAction->setEnabled(!m_watchListPath.empty());
}

void KeywordMenu::SetUrlOpener(UrlOpener opener) {
    // An empty function is ignored, so m_urlOpener always holds something callable.
    if (opener)
        m_urlOpener = std::move(opener);
}

void KeywordMenu::SetHistory(std::shared_ptr<history::HistoryStore> store) {
    m_history = std::move(store);
    m_historyAction->setEnabled(m_history != nullptr);
}

} // namespace tovalen::app
