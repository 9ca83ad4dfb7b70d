// The readers of today's ranking site on random input: the data island of a page and the JSON of the board,
// and the rows written into a list. Control byte: bit 0 set reads the input as a page with an island.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "boards/board_list.h"
#include "boards/refresh_buffer.h"
#include "boards/today_board.h"
#include "fuzz_input.h"
#include "text/gbk_codec.h"
#include "text/utf8.h"

namespace {

using namespace tovalen;

bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The text comes back from the list's GB18030 as it went in, but for characters GB18030 cannot hold, which
// are "?" and nothing else.
void CheckCarried(const std::string& utf8, const std::string& cell) {
    const std::u16string in = text::Utf16FromUtf8(utf8);
    const std::u16string out = text::DecodeGb18030(cell);
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < in.size() && o < out.size()) {
        const bool pair = in[i] >= 0xD800 && in[i] <= 0xDBFF;
        if (out[o] == u'?' && in[i] != u'?') {
            TOVALEN_FUZZ_CHECK(!pair); // everything beyond the BMP has a four-byte code
            ++i;
            ++o;
            continue;
        }
        TOVALEN_FUZZ_CHECK(out[o] == in[i]);
        ++i;
        ++o;
    }
    TOVALEN_FUZZ_CHECK(i == in.size() && o == out.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovalen::fuzz::FuzzInput input(data, size);
    const bool asPage = (input.Byte() & 1) != 0;
    const std::string_view rest = input.Rest();

    std::string_view json = rest;
    if (asPage) {
        const auto island = boards::FindDataIsland(rest);
        if (!island)
            return 0;
        TOVALEN_FUZZ_CHECK(island->data() >= rest.data() &&
                           island->data() + island->size() <= rest.data() + rest.size());
        json = *island;
    }
    const auto board = boards::ReadTodayBoard(json);
    if (!board)
        return 0;
    TOVALEN_FUZZ_CHECK(board->rows.size() <= json.size() / 3); // every item takes at least "{}," of the text

    bool ranked = false;
    for (const boards::BoardRow& row : board->rows) {
        TOVALEN_FUZZ_CHECK(row.pinned == (row.rank == "置顶"));
        TOVALEN_FUZZ_CHECK(!(row.pinned && ranked)); // the pinned items come first
        ranked = ranked || !row.pinned;
        TOVALEN_FUZZ_CHECK(row.pinned || row.rank.empty() || (IsDigits(row.rank) && row.rank != "0"));
    }

    boards::RefreshBuffer list;
    boards::AppendBoardRows(board->rows, list);
    TOVALEN_FUZZ_CHECK(list.Rows().size() == board->rows.size());
    TOVALEN_FUZZ_CHECK(list.ColourCalls().size() == 2 * board->rows.size());
    TOVALEN_FUZZ_CHECK(!list.ClipboardText() && list.Messages().empty());
    for (std::size_t r = 0; r < board->rows.size(); ++r) {
        CheckCarried(board->rows[r].keyword, list.Rows()[r][1]);
        CheckCarried(board->rows[r].index, list.Rows()[r][3]);
    }
    return 0;
}
