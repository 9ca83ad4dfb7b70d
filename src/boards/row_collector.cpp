#include "boards/row_collector.h"

#include <set>
#include <utility>

#include "boards/row_looks.h"
#include "text/gbk_codec.h"
#include "text/utf8.h"

namespace tovalen::boards {

namespace {

std::string Utf8FromGbk(const std::string& gbk) {
    return text::Utf8FromUtf16(text::DecodeGbk(gbk));
}

} // namespace

int RowCollector::AppendRow() {
    m_rows.emplace_back();
    return static_cast<int>(m_rows.size()) - 1;
}

void RowCollector::SetCellText(int row, int column, const std::string& text) {
    // Like the list: a row that does not exist changes nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return;
    BoardRow& target = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        target.rank = Utf8FromGbk(text);
        break;
    case 1:
        target.keyword = Utf8FromGbk(text);
        break;
    case MarkColumn:
        // The scrapers write "新" or "-".
        target.mark = MarkOfGlyph(Utf8FromGbk(text)).value_or(Mark::None);
        break;
    case 3:
        target.index = Utf8FromGbk(text);
        break;
    case TrendColumn:
        // The scrapers write "▲", "▼" or "-".
        target.trend = TrendOfGlyph(Utf8FromGbk(text)).value_or(Trend::None);
        break;
    default:
        break;
    }
}

void RowCollector::SetCellColour(int row, int column, listcolour::ColorRef textColour) {
    m_colourCalls.push_back(StrayColour{row, column, textColour});
}

// The rows are applied in one step with the list's updates off, which is what the lock is for, so the lock
// calls themselves need no record.
void RowCollector::SuspendRedraw() {}

void RowCollector::ResumeRedraw() {}

bool RowCollector::SetClipboardText(const std::string& text) {
    m_clipboardText = text;
    return true;
}

// Only the UI thread may show a window: the message is kept and shown there when the rows are applied.
// Returning at once lets the worker finish; it has nothing left to do after the message anyway.
void RowCollector::ShowErrorMessage(const std::string& text, const std::string& caption) {
    m_messages.push_back(Message{text, caption});
}

PageEffects RowCollector::Effects() const {
    PageEffects effects;
    effects.clipboardText = m_clipboardText;
    effects.messages = m_messages;
    // The registry keeps the last colour of a cell. The window gives each row's mark and trend the colour of
    // their look, so a call is explained when it, or a later call on the same cell, sets that colour: what
    // came before such a call is overwritten by it. Walking backwards finds those calls in one pass.
    std::set<std::pair<int, int>> settled;
    std::vector<StrayColour> strays;
    for (auto call = m_colourCalls.rbegin(); call != m_colourCalls.rend(); ++call) {
        const bool known = call->row >= 0 && static_cast<std::size_t>(call->row) < m_rows.size() &&
                           (call->column == MarkColumn || call->column == TrendColumn);
        if (known) {
            const BoardRow& row = m_rows[static_cast<std::size_t>(call->row)];
            const listcolour::ColorRef own =
                call->column == MarkColumn ? LookOf(row.mark).colour : LookOf(row.trend).colour;
            if (call->colour == own)
                settled.emplace(call->row, call->column);
            if (settled.contains({call->row, call->column}))
                continue;
        }
        strays.push_back(*call);
    }
    effects.strayColours.assign(strays.rbegin(), strays.rend());
    return effects;
}

} // namespace tovalen::boards
