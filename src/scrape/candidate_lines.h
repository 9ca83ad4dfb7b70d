#pragma once
// The parts of a page that the patterns can match at all, so that the engine runs over those alone.
//
// Every match of a row pattern begins with the rank span's opening "<span class=\"num-" (letters in
// either case) and, since "." never takes a line feed, ends on the fifth line after the one it began
// on; a trend span's match stays on the line where "<span class=\"icon-" begins. In GBK, a line feed,
// "<" and the quote are never the second byte of a character, and a byte after an ASCII byte is never
// one either, so these openings and the lines are the same in the bytes as in the decoded text. The
// lines kept are whole and in page order; every match of the page is a match of the kept text, with
// the same groups, in the same order, and there are no others.

#include <string>
#include <string_view>

namespace tovalen::scrape {

struct CandidateLines {
    std::string text;     ///< the kept lines, in page order
    int openingLines = 0; ///< how many of them hold an opening
};

/// The lines of `page` that a ranking row can cover: each line holding a rank span's opening and the
/// five lines after it. No row pattern finds more rows than `openingLines`: a row ends at least four
/// lines below the line it begins on, so two rows never begin on one line.
CandidateLines RowCandidateLines(std::string_view page);

/// The lines of `page` that hold a trend span's opening.
CandidateLines TrendCandidateLines(std::string_view page);

struct BoardCandidateLines {
    CandidateLines rows;
    CandidateLines trends;
};

/// RowCandidateLines and TrendCandidateLines of `page`, found in one pass over it.
BoardCandidateLines BoardPageCandidateLines(std::string_view page);

} // namespace tovalen::scrape
