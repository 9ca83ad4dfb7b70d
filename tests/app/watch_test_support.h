#pragma once
// What the window's watch list tests share: today's real-time list with chosen words, and finding tree nodes.

#include <string>
#include <vector>

#include <QFile>
#include <QTableWidget>
#include <QTreeWidget>

namespace tovalen::testsupport {

/// Today's real-time list as its endpoint answers: `words` ranked from 1.
inline std::string RealtimeAnswer(const std::vector<std::string>& words) {
    std::string items;
    for (std::size_t i = 0; i < words.size(); ++i) {
        items += i == 0 ? "" : ",";
        items += R"({"word":")" + words[i] + R"(","index":)" + std::to_string(i) + R"(,"hotScore":")" +
                 std::to_string(5000 - i) + R"(","hotTag":"0","hotChange":"same"})";
    }
    return R"({"success":true,"data":{"cards":[{"typeName":"realtime","updateTime":"1773619200","content":[)" + items +
           "]}]}}";
}

/// The rows whose keyword is bold, in list order.
inline std::vector<int> BoldRows(const QTableWidget* list) {
    std::vector<int> rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (const QTableWidgetItem* keyword = list->item(row, 1); keyword && keyword->font().bold())
            rows.push_back(row);
    }
    return rows;
}

/// The first tree node of board `boardId`.
inline QTreeWidgetItem* BoardNodeOf(QTreeWidget* tree, int boardId) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == boardId)
            return *it;
    }
    return nullptr;
}

inline QByteArray FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tovalen::testsupport
