#pragma once
// Fast table-driven conversion between GBK (code page 936) and UTF-16. The tables are built once per
// process from the C library's CP936 converter, so the mapping is exactly that converter's.

#include <string>
#include <string_view>

namespace tovalen::text {

/// How bytes that are not valid GBK are decoded.
enum class InvalidGbk {
    Replace, ///< each such byte becomes U+FFFD
    Escape,  ///< each such byte b becomes U+F700 + b, which EncodeGbk(Escape) turns back into b (lossless)
};

/// Decodes GBK into UTF-16 code units, one per character (0x80 is U+20AC, as the converter has it). Zero
/// bytes are decoded like any other byte. A byte that starts no valid character is invalid on its own and
/// the byte after it is read afresh, so a quote or line feed behind a stray lead byte keeps its meaning.
std::u16string DecodeGbk(std::string_view gbk, InvalidGbk invalid = InvalidGbk::Replace);

/// Encodes UTF-16 into GBK. Characters that GBK cannot hold (and lone surrogates) become "?";
/// with Escape, U+F780..U+F7FF become the single byte they stand for.
std::string EncodeGbk(std::u16string_view utf16, InvalidGbk invalid = InvalidGbk::Replace);

/// The 0-based byte offset in `gbk` at which code unit number `units` (0-based) of DecodeGbk(gbk) begins;
/// the size of `gbk` when `units` lies at or beyond the end.
std::size_t GbkByteOffsetOfUnit(std::string_view gbk, std::size_t units);

} // namespace tovalen::text
