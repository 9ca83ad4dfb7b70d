/*
 * Turns board rows into five list cells each. The UTF-8 rank, keyword and index are re-encoded to
 * GB18030, while the mark and trend become fixed glyphs with their own text colours. Redrawing is
 * suspended after each finished row and resumed once after the last.
 */
#include "boards/board_list.h"

#include <string>

#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/utf8.h"

namespace tovalen::boards {
namespace {

std::string Gb18030(const std::string& utf8) {
    return text::EncodeGb18030(text::Utf16FromUtf8(utf8));
}

struct Cell {
    std::string text; // GBK
    listcolour::ColorRef colour;
};

Cell MarkCell(Mark mark) {
    static const Cell newCell{text::Gbk("新"), listcolour::Red};
    static const Cell hotCell{text::Gbk("热"), listcolour::Orange};
    static const Cell noneCell{"-", listcolour::Black};
    // The cells are built once, on the first call; any mark other than New or Hot falls through to
    // the black dash.
    return mark == Mark::New ? newCell : mark == Mark::Hot ? hotCell : noneCell;
}

// A row whose source says nothing of its trend gets an empty cell; black clears any colour left for it.
Cell TrendCell(Trend trend) {
    static const Cell up{text::Gbk("▲"), listcolour::Red};
    static const Cell down{text::Gbk("▼"), listcolour::Green};
    static const Cell same{"-", listcolour::Black};
    static const Cell none{"", listcolour::Black};
    // Any value not matched earlier, Trend::None included, gives the empty black cell.
    return trend == Trend::Up ? up : trend == Trend::Down ? down : trend == Trend::Same ? same : none;
}

} // namespace

void AppendBoardRows(const std::vector<BoardRow>& rows, scrape::ReportList& list) {
    for (const BoardRow& row : rows) {
        const int r = list.AppendRow();
        list.SetCellText(r, 0, Gb18030(row.rank));
        list.SetCellText(r, 1, Gb18030(row.keyword));
        const Cell mark = MarkCell(row.mark);
        list.SetCellText(r, 2, mark.text);
        list.SetCellColour(r, 2, mark.colour);
        list.SetCellText(r, 3, Gb18030(row.index));
        const Cell trend = TrendCell(row.trend);
        list.SetCellText(r, 4, trend.text);
        list.SetCellColour(r, 4, trend.colour);
        // This is called after each row is filled, so the first row's cells are set before the
        // first suspend.
        list.SuspendRedraw();
    }
    // With no rows, neither SuspendRedraw nor ResumeRedraw is called.
    if (!rows.empty())
        list.ResumeRedraw();
}

} // namespace tovalen::boards
