#pragma once
// Outside text (a server's reason phrase, a keyword, a board name, a file name) shown in one line of a
// terminal or a status bar, where a control character must neither act nor break the line.

#include <string>
#include <string_view>

namespace tovalen::text {

/// `utf8` with every C0 control, DEL and C1 control written as a visible escape: \x1b, \x0a, \x7f, \u009b.
/// Everything else, invalid UTF-8 included, is left as it is.
std::string VisibleControls(std::string_view utf8);

/// Appends "\xHH" for the byte `c` (two lower-case hex digits).
void AppendHexEscape(std::string& out, unsigned char c);

} // namespace tovalen::text
