// The readers of today's ranking site on random input: the data island of a page and the JSON of the board, and
// the texts of the rows. Control byte: bit 0 set reads the input as a page with an island.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "boards/today_board.h"
#include "fuzz_input.h"
#include "text/utf8.h"

namespace {

using namespace tovalen;

bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The rows' texts are UTF-8 that the window and the command line can take as they are: decoding and encoding
// again gives the same bytes, so nothing in them is invalid.
void CheckUtf8(const std::string& text) {
    TOVALEN_FUZZ_CHECK(text::Utf8FromUtf16(text::Utf16FromUtf8(text)) == text);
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

    for (const boards::BoardRow& row : board->rows) {
        CheckUtf8(row.keyword);
        CheckUtf8(row.index);
        CheckUtf8(row.desc);
        CheckUtf8(row.url);
    }
    return 0;
}
