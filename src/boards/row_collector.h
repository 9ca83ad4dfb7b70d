#pragma once
// The report list that the old site's scrapers write into during a refresh: it turns their cells into board
// rows as they are set, and keeps what else they ask of the list, the clipboard and the message box.

#include <optional>
#include <string>
#include <vector>

#include "boards/board_row.h"
#include "scrape/report_list.h"

namespace tovalen::boards {

/// An error message the page asked to show. Texts are GBK, as the scrapers give them.
struct Message {
    std::string text;
    std::string caption;
    friend bool operator==(const Message&, const Message&) = default;
};

/// A colour call that the rows do not explain: for a row the list does not have, for a column without a
/// glyph, or in another colour than LookOf gives the row's value in that column.
struct StrayColour {
    int row = 0;
    int column = 0;
    listcolour::ColorRef colour = listcolour::Black;
    friend bool operator==(const StrayColour&, const StrayColour&) = default;
};

/// What a page asked for beyond its rows. The window applies it after the rows: the clipboard text, the
/// messages, and the stray colours replayed in order into the cell colour registry after the rows' own.
struct PageEffects {
    std::optional<std::string> clipboardText; ///< GBK, as given
    std::vector<Message> messages;
    std::vector<StrayColour> strayColours; ///< in call order

    friend bool operator==(const PageEffects&, const PageEffects&) = default;
};

/// Collects one page's rows as the scrapers write them. Columns: 0 rank, 1 keyword, 2 mark glyph, 3 search
/// index, 4 trend glyph; texts arrive as GBK and are kept as UTF-8. A cell of a row that does not exist, or of
/// another column, changes nothing. Read the rows and Effects() when the scrapers are done.
class RowCollector final : public scrape::ReportList {
public:
    static constexpr int MarkColumn = 2;
    static constexpr int TrendColumn = 4;

    int AppendRow() override;
    void SetCellText(int row, int column, const std::string& text) override;
    void SetCellColour(int row, int column, listcolour::ColorRef textColour) override;
    void SuspendRedraw() override;
    void ResumeRedraw() override;
    bool SetClipboardText(const std::string& text) override;
    void ShowErrorMessage(const std::string& text, const std::string& caption) override;

    const std::vector<BoardRow>& Rows() const { return m_rows; }
    std::vector<BoardRow> TakeRows() { return std::move(m_rows); }
    /// The clipboard text, the messages and the colour calls that the rows as they stand do not explain.
    PageEffects Effects() const;

private:
    std::vector<BoardRow> m_rows;
    std::vector<StrayColour> m_colourCalls; ///< every call, in order
    std::optional<std::string> m_clipboardText;
    std::vector<Message> m_messages;
};

} // namespace tovalen::boards
