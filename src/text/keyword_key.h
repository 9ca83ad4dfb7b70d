#pragma once
// The form in which two keywords are compared: the same headline with or without the zero-width characters
// that today's site puts around some words, or with another kind of space, is one keyword.

#include <string>
#include <string_view>

namespace tovalen::text {

/// `utf8` with every format character (Unicode category Cf: U+200B..U+200F, U+2060, U+FEFF, the bidi
/// controls, the tag characters, ...) removed, every other space (NBSP, U+2000..U+200A, U+3000, line breaks,
/// TAB, ...) turned into U+0020, runs of spaces collapsed into one and spaces at either end trimmed. Bytes that
/// are not UTF-8 stay as they are. Only for comparing: a keyword is shown, copied and printed as it came.
std::string KeywordKey(std::string_view utf8);

} // namespace tovalen::text
