#pragma once
// UTF-8 <-> UTF-16, for the texts that reach the program as UTF-8 (today's ranking site, literals).

#include <string>
#include <string_view>

namespace tovalen::text {

/// Decodes UTF-8 into UTF-16. Each byte that starts no valid sequence (overlong forms, surrogates and code
/// points past U+10FFFF included) becomes `invalid`, and the byte after it is read afresh.
std::u16string Utf16FromUtf8(std::string_view utf8, char16_t invalid = u'\uFFFD');

/// Encodes UTF-16 into UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view utf16);

} // namespace tovalen::text
