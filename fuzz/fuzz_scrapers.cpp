// ScrapeRankingRows and ScrapeTrends on random pages, into a list that checks every call it gets.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "listcolour/cell_colour_registry.h"
#include "scrape/ranking_rows_scraper.h"
#include "scrape/report_list.h"
#include "scrape/trend_scraper.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;
using listcolour::ColorRef;

// Gives the GBK bytes of a mark, built once, so the checks can compare them with the cell texts
// cut from a GBK page; any text other than "新" or "▲" yields the fall mark.
const std::string& Mark(std::string_view utf8) {
    static const std::string newMark = text::Gbk("新");
    static const std::string rise = text::Gbk("▲");
    static const std::string fall = text::Gbk("▼");
    return utf8 == "新" ? newMark : utf8 == "▲" ? rise : fall;
}

// Keeps no rows, only what the checks need: how many rows exist, the lock, the clipboard and the calls of
// the current scraper.
class CheckingList : public scrape::ReportList {
public:
    CheckingList(std::string_view page, bool failAppend)
        : m_page(page)
        , m_failAppend(failAppend) {}

    // Counts every call, failing or not. Otherwise it hands out 0, 1, 2 and so on, and `rows - 1`
    // is then the row just appended; on failure the scraper gets -1 and must write to that.
    int AppendRow() override {
        ++appended;
        if (m_failAppend)
            return -1;
        return rows++;
    }
    // Checks each text against the row it names and keeps it in `lastText`, so the colour call
    // that follows can be matched with the mark it colours.
    void SetCellText(int row, int column, const std::string& text) override {
        TOVALEN_FUZZ_CHECK(column >= 0 && column < 5);
        if (column <= 2) // the row just appended
            TOVALEN_FUZZ_CHECK(row == (m_failAppend ? -1 : rows - 1));
        if (column <= 1 || column == 3) // rank, keyword and search index are cut from the page
            TOVALEN_FUZZ_CHECK(m_page.find(text) != std::string_view::npos);
        if (column == 3) {
            TOVALEN_FUZZ_CHECK(row == indexTexts); // trend spans fill rows in order from 0
            ++indexTexts;
        }
        lastText = text;
    }
    // The column 2 colour goes to the row just appended: black with "-", red with the new mark.
    // Any other column must be 4, on a row that already has an index text, with black, red or
    // green for "-", rise or fall.
    void SetCellColour(int row, int column, ColorRef textColour) override {
        if (column == 2) {
            TOVALEN_FUZZ_CHECK(row == (m_failAppend ? -1 : rows - 1));
            TOVALEN_FUZZ_CHECK(textColour == listcolour::Black || textColour == listcolour::Red);
            TOVALEN_FUZZ_CHECK(lastText == (textColour == listcolour::Red ? Mark("新") : "-"));
        } else {
            TOVALEN_FUZZ_CHECK(column == 4);
            TOVALEN_FUZZ_CHECK(row >= 0 && row < indexTexts);
            TOVALEN_FUZZ_CHECK((textColour == listcolour::Black && lastText == "-") ||
                               (textColour == listcolour::Red && lastText == Mark("▲")) ||
                               (textColour == listcolour::Green && lastText == Mark("▼")));
        }
        ++colourCalls;
    }
    void SuspendRedraw() override { locked = true; }
    void ResumeRedraw() override { locked = false; }
    bool SetClipboardText(const std::string& text) override {
        TOVALEN_FUZZ_CHECK(text == m_page);
        ++clipboardWrites;
        return true;
    }
    void ShowErrorMessage(const std::string&, const std::string&) override { ++messages; }

    // `appended` counts AppendRow calls and `rows` only those that succeeded; they differ only
    // when appends fail.
    int appended = 0;
    int rows = 0;
    int indexTexts = 0;
    int colourCalls = 0;
    int clipboardWrites = 0;
    int messages = 0;
    bool locked = false;
    std::string lastText;

private:
    std::string_view m_page;
    bool m_failAppend;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovalen::fuzz::FuzzInput input(data, size);
    // Appends fail when the low three bits of the first byte are all set, one value in eight; an
    // empty input gives 0, so appends succeed.
    const bool failAppend = (input.Byte() & 7) == 7;
    const std::string page(input.Rest());

    CheckingList list(page, failAppend);
    const int rows = scrape::ScrapeRankingRows(page, list);
    TOVALEN_FUZZ_CHECK(rows >= 0);
    TOVALEN_FUZZ_CHECK(list.appended == rows);
    TOVALEN_FUZZ_CHECK(list.colourCalls == rows); // one mark colour per row
    TOVALEN_FUZZ_CHECK(list.messages == 0);       // the built-in patterns always compile
    // The page goes to the clipboard exactly once, and only when it is not empty yet gave no rows.
    TOVALEN_FUZZ_CHECK(list.clipboardWrites == (rows == 0 && !page.empty() ? 1 : 0));
    TOVALEN_FUZZ_CHECK(!list.locked);

    // The trend pass is counted apart from the ranking pass, which left one colour call per row.
    list.colourCalls = 0;
    const int trends = scrape::ScrapeTrends(page, list);
    TOVALEN_FUZZ_CHECK(trends >= 0);
    TOVALEN_FUZZ_CHECK(list.indexTexts == trends);
    TOVALEN_FUZZ_CHECK(list.colourCalls <= trends);
    TOVALEN_FUZZ_CHECK(list.appended == rows); // trends never add rows
    TOVALEN_FUZZ_CHECK(!list.locked);
    return 0;
}
