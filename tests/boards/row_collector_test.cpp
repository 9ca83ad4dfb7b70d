// The scrapers' cells as board rows, the colours that the rows do not explain, and the looks of marks and
// trends: what the window applies must leave the list and the colour registry as the scrapers' calls did.

#include "boards/row_collector.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boards/row_looks.h"
#include "scrape/board_page_scraper.h"
#include "scrape/recording_report_list.h"
#include "support/pages.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/utf8.h"
#include "today_fixtures.h"

namespace tovalen::boards {
namespace {

using listcolour::Black;
using listcolour::ColorRef;
using listcolour::Green;
using listcolour::Orange;
using listcolour::Red;
using testsupport::Shown;
using testsupport::ShownRows;

// One call on the list, as a scraper makes it. Texts are UTF-8 here and reach the list as GBK.
struct Call {
    // Kind picks which of the three RowCollector calls Collect replays. Row and column address the
    // cell. Text is read only for Text calls and colour only for Colour calls.
    enum Kind { Append, Text, Colour } kind;
    int row = 0;
    int column = 0;
    std::string text{};
    ColorRef colour = Black;
};

Call AppendRow() {
    return {Call::Append};
}
// The text stays UTF-8 so the tables can be written as readable characters; Collect converts it to
// GBK only when it replays the call.
Call Text(int row, int column, std::string utf8) {
    return {Call::Text, row, column, std::move(utf8)};
}
Call Colour(int row, int column, ColorRef colour) {
    return {Call::Colour, row, column, {}, colour};
}

// Replays the calls on a fresh collector in the listed order. The order matters: a later text or
// colour on a cell replaces an earlier one, and a colour call may come before the row it names
// exists.
RowCollector Collect(const std::vector<Call>& calls) {
    RowCollector collector;
    for (const Call& call : calls) {
        switch (call.kind) {
        case Call::Append:
            collector.AppendRow();
            break;
        case Call::Text:
            // The collector is handed GBK bytes, as a scraper hands them, while Rows() is read
            // back as UTF-8 through ShownRows, so every table also checks the conversion.
            collector.SetCellText(call.row, call.column, text::Gbk(call.text));
            break;
        case Call::Colour:
            collector.SetCellColour(call.row, call.column, call.colour);
            break;
        }
    }
    return collector;
}

TEST(RowCollector, TurnsCellsIntoRows) {
    struct Case {
        const char* name;
        std::vector<Call> calls;
        std::vector<Shown> rows; // rank, keyword, mark, index, trend as the test spells them
    };
    // A mark cell shows its look's glyph, so a mark never set or holding an unknown text such as 旧
    // shows "-". A trend never set, emptied, or holding a text such as "up" shows empty. Texts on
    // rows not yet appended, on negative indexes or on column 5 are dropped and add no row.
    const Case cases[] = {
        {"the five columns, GBK to UTF-8",
         {AppendRow(), Text(0, 0, "12"), Text(0, 1, "故宫雪景"), Text(0, 2, "新"), Text(0, 3, "4001"), Text(0, 4, "▲")},
         {{"12", "故宫雪景", "新", "4001", "▲"}}},
        {"no mark, falling", {AppendRow(), Text(0, 2, "-"), Text(0, 4, "▼")}, {{"", "", "-", "", "▼"}}},
        {"hot, steady", {AppendRow(), Text(0, 2, "热"), Text(0, 4, "-")}, {{"", "", "热", "", "-"}}},
        {"a trend cell never set and one emptied",
         {AppendRow(), AppendRow(), Text(1, 4, "▲"), Text(1, 4, "")},
         {{"", "", "-", "", ""}, {"", "", "-", "", ""}}},
        {"a text that is no glyph", {AppendRow(), Text(0, 2, "旧"), Text(0, 4, "up")}, {{"", "", "-", "", ""}}},
        {"the last text of a cell counts",
         {AppendRow(), Text(0, 1, "甲"), Text(0, 1, "乙")},
         {{"", "乙", "-", "", ""}}},
        {"cells of rows and columns that do not exist",
         {AppendRow(), Text(1, 1, "无"), Text(-1, 1, "无"), Text(0, 5, "无"), Text(0, -1, "无")},
         {{"", "", "-", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowCollector collector = Collect(c.calls);
        EXPECT_EQ(ShownRows(collector.Rows()), c.rows);
        // Rows built from cells carry no pinned flag, so none may come out pinned.
        for (const BoardRow& row : collector.Rows())
            EXPECT_FALSE(row.pinned);
    }
}

// A colour call is kept when the window, giving each row's mark and trend the colour of its look, would not
// end with the colour that the call left in the cell.
TEST(RowCollector, KeepsTheColoursThatTheRowsDoNotExplain) {
    struct Case {
        const char* name;
        std::vector<Call> calls;
        std::vector<StrayColour> strays;
    };
    // Strays are judged after all calls: a Red on row 0 given before that row is appended still
    // matches the red of 新 once the row exists. Only a cell's last colour counts, so Green then
    // Red on ▲ leaves nothing, while Red then Green keeps Green. Changing ▲ to ▼ after its Red
    // keeps the Red. Columns 1 and 3 get no look, so any colour there is kept, even Black.
    const Case cases[] = {
        {"a new mark in red, a rise in red",
         {AppendRow(), Text(0, 2, "新"), Colour(0, 2, Red), Text(0, 4, "▲"), Colour(0, 4, Red)},
         {}},
        {"no mark and a steady trend in black",
         {AppendRow(), Text(0, 2, "-"), Colour(0, 2, Black), Text(0, 4, "-"), Colour(0, 4, Black)},
         {}},
        {"a row the list lacks", {AppendRow(), Colour(1, 4, Green), Colour(-1, 2, Red)}, {{1, 4, Green}, {-1, 2, Red}}},
        {"a colour for a row that comes later", {Colour(0, 2, Red), AppendRow(), Text(0, 2, "新")}, {}},
        {"another colour than the look's", {AppendRow(), Text(0, 4, "▲"), Colour(0, 4, Green)}, {{0, 4, Green}}},
        {"a column without glyphs",
         {AppendRow(), Colour(0, 1, Red), Colour(0, 3, Black)},
         {{0, 1, Red}, {0, 3, Black}}},
        {"an odd colour overwritten by the look's",
         {AppendRow(), Text(0, 4, "▲"), Colour(0, 4, Green), Colour(0, 4, Red)},
         {}},
        {"an odd colour after the look's",
         {AppendRow(), Text(0, 4, "▲"), Colour(0, 4, Red), Colour(0, 4, Green)},
         {{0, 4, Green}}},
        {"the text changed after its colour",
         {AppendRow(), Text(0, 4, "▲"), Colour(0, 4, Red), Text(0, 4, "▼")},
         {{0, 4, Red}}},
        {"a trend never written, coloured", {AppendRow(), Colour(0, 4, Green)}, {{0, 4, Green}}},
        {"in call order across cells",
         {Colour(5, 4, Red), Colour(3, 2, Black), Colour(6, 4, Green)},
         {{5, 4, Red}, {3, 2, Black}, {6, 4, Green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only strayColours is compared here; the clipboard and the messages are checked on their
        // own below.
        EXPECT_EQ(Collect(c.calls).Effects().strayColours, c.strays);
    }
}

// The clipboard keeps only the last text. The messages keep every call in order. Both hold the GBK
// bytes as given, with no conversion to UTF-8.
TEST(RowCollector, KeepsTheClipboardAndTheMessages) {
    RowCollector collector;
    EXPECT_EQ(collector.Effects(), PageEffects{});
    EXPECT_TRUE(collector.SetClipboardText("first"));
    EXPECT_TRUE(collector.SetClipboardText(text::Gbk("第二页")));
    collector.ShowErrorMessage("one", "a");
    collector.ShowErrorMessage(text::Gbk("二"), text::Gbk("信息："));
    const PageEffects effects = collector.Effects();
    EXPECT_EQ(effects.clipboardText, text::Gbk("第二页")) << "the last text, GBK as given";
    EXPECT_EQ(effects.messages, (std::vector<Message>{{"one", "a"}, {text::Gbk("二"), text::Gbk("信息：")}}));
    EXPECT_TRUE(effects.strayColours.empty());
}

// The GBK decoder yields UTF-16, so the bytes pass through it to reach the UTF-8 that ShownRows
// gives.
std::string Utf8FromGbk(const std::string& gbk) {
    return text::Utf8FromUtf16(text::DecodeGbk(gbk));
}

// Over real pages, the rows with their looks and the stray colours replayed after them leave every cell of the
// list and of the colour registry as the scrapers' own calls on a list do.
TEST(RowCollector, GivesTheWindowWhatTheScrapersDid) {
    std::vector<std::pair<std::string, std::string>> pages;
    for (const char* name :
         {"board-capitals.html", "board-error.html", "board-fewer-trends.html", "board-mixed.html",
          "board-pattern2-only.html", "board-pattern3-only.html", "board-punctuation.html", "board-realistic.html",
          "board-ten-rows-twelve-trends.html", "empty.html", "today-board-realtime.html"})
        pages.emplace_back(name, testsupport::FixturePage(name));
    // The shared pages are added only when ReadSharedPage finds them, so the test still runs on
    // the fixtures alone.
    for (const char* name : {"buzz-b1-realtime.html", "buzz-b26-films-utf8.html"})
        if (const std::optional<std::string> page = testsupport::ReadSharedPage(name))
            pages.emplace_back(name, *page);

    // Set once any page leaves strays, so the stray path is known to be exercised and the
    // comparison of strays cannot pass with every list empty.
    bool sawStrays = false;
    // Each page is scraped twice: onto a RecordingReportList, which writes its colours into the
    // registry scraped, and onto a RowCollector. The rest compares the two.
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        listcolour::CellColourRegistry scraped;
        testsupport::RecordingReportList list(&scraped);
        scrape::ScrapeBoardPage(page, list);
        RowCollector collector;
        scrape::ScrapeBoardPage(page, collector);

        std::vector<Shown> cells;
        for (const testsupport::Cells& row : list.rows)
            cells.push_back({Utf8FromGbk(row[0]), Utf8FromGbk(row[1]), Utf8FromGbk(row[2]), Utf8FromGbk(row[3]),
                             Utf8FromGbk(row[4])});
        EXPECT_EQ(ShownRows(collector.Rows()), cells);

        const PageEffects effects = collector.Effects();
        EXPECT_EQ(effects.clipboardText, list.clipboard);
        // The recording list holds a count of messages, not their texts, so only the count can be
        // compared.
        EXPECT_EQ(effects.messages.size(), static_cast<std::size_t>(list.messages));
        // The scrapers colour the rows they write as the looks do; only calls beyond the last row are strays.
        std::vector<StrayColour> beyond;
        // With ten rows written, a colour call on row 10 or 11 is expected as a stray and one on
        // row 9 is not; the expected list keeps the calls' order.
        for (const testsupport::ColourCall& call : list.colourCalls)
            if (call.row >= static_cast<int>(list.rows.size()))
                beyond.push_back({call.row, call.column, call.textColour});
        EXPECT_EQ(effects.strayColours, beyond);
        sawStrays = sawStrays || !beyond.empty();

        // Replays what the window would apply: each row's mark and trend in the colour of its
        // look, then the strays on top, so a stray on a written row overrides its look.
        listcolour::CellColourRegistry applied;
        testsupport::RegistryParentWindow window;
        testsupport::RegistryListControl control;
        for (int r = 0; r < static_cast<int>(collector.Rows().size()); ++r) {
            const BoardRow& row = collector.Rows()[static_cast<std::size_t>(r)];
            applied.SetCellColour(window, control, r, RowCollector::MarkColumn, LookOf(row.mark).colour);
            applied.SetCellColour(window, control, r, RowCollector::TrendColumn, LookOf(row.trend).colour);
        }
        for (const StrayColour& stray : effects.strayColours)
            applied.SetCellColour(window, control, stray.row, stray.column, stray.colour);
        // The check runs up to the highest row any colour call touched, or to the row count if
        // that is higher, so every cell either registry may hold is covered.
        int lastRow = static_cast<int>(list.rows.size());
        for (const testsupport::ColourCall& call : list.colourCalls)
            lastRow = std::max(lastRow, call.row);
        // A cell missing from a registry is read as black on white, so a missing entry and an
        // explicit black-on-white entry compare equal.
        const listcolour::DrawColours plain{Black, listcolour::White};
        for (int r = 0; r <= lastRow; ++r)
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(applied.Lookup(control.Identity(), r, column, listcolour::White).value_or(plain),
                          scraped.Lookup(control.Identity(), r, column, listcolour::White).value_or(plain))
                    << "row " << r << ", column " << column;
    }
    EXPECT_TRUE(sawStrays) << "a page with more trend spans than rows leaves colours beyond the rows";
}

// Each look has its own glyph, so a glyph names one value; the hot mark, which only today's site gives, is
// orange.
TEST(RowLooks, EachGlyphNamesOneValue) {
    // Reading each look's glyph back gives the same value, which proves that no two marks and no
    // two trends share a glyph.
    for (const Mark mark : {Mark::None, Mark::New, Mark::Hot}) {
        SCOPED_TRACE(static_cast<int>(mark));
        EXPECT_EQ(MarkOfGlyph(LookOf(mark).glyph), mark);
    }
    for (const Trend trend : {Trend::None, Trend::Same, Trend::Up, Trend::Down}) {
        SCOPED_TRACE(static_cast<int>(trend));
        EXPECT_EQ(TrendOfGlyph(LookOf(trend).glyph), trend);
    }
    // A text that names no look gives nullopt rather than a default value; a trend glyph is no
    // mark and a mark glyph is no trend.
    EXPECT_EQ(MarkOfGlyph(""), std::nullopt);
    EXPECT_EQ(MarkOfGlyph("▲"), std::nullopt);
    EXPECT_EQ(TrendOfGlyph("新"), std::nullopt);
    EXPECT_EQ(LookOf(Mark::Hot).glyph, "热");
    EXPECT_EQ(LookOf(Mark::Hot).colour, Orange);
    EXPECT_EQ(LookOf(Mark::Hot).name, "热");
}

} // namespace
} // namespace tovalen::boards
