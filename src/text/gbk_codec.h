#pragma once
// Fast table-driven conversion between GBK (code page 936) and UTF-16. The tables are read out of the C
// library's CP936 converter when the program is built, so the mapping is exactly that converter's. GB18030
// extends it for text that GBK cannot hold, from the C library's GB18030 converter.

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

/// DecodeGbk into `out`, which has room for gbk.size() code units (never fewer are needed); the number of
/// code units written. For callers that decode into memory of their own.
std::size_t DecodeGbkInto(std::string_view gbk, char16_t* out, InvalidGbk invalid = InvalidGbk::Replace);

/// Encodes UTF-16 into GBK. Characters that GBK cannot hold (and lone surrogates) become "?";
/// with Escape, U+F780..U+F7FF become the single byte they stand for.
std::string EncodeGbk(std::u16string_view utf16, InvalidGbk invalid = InvalidGbk::Replace);

/// The 0-based byte offset in `gbk` at which code unit number `units` (0-based) of DecodeGbk(gbk) begins;
/// the size of `gbk` when `units` lies at or beyond the end.
std::size_t GbkByteOffsetOfUnit(std::string_view gbk, std::size_t units);

/// Encodes UTF-16 into GB18030 as the program carries text from outside GBK: every character that GBK holds
/// gets its GBK bytes (so a GBK text is unchanged), every other one its GB18030 code, two bytes or four. A
/// four-byte code is two lead/trail-like pairs (81-FE, 30-39), so the GBK text rules step over it as two
/// double-byte units and never match inside it. Lone surrogates and the few private-use characters that
/// GB18030 gave up become "?".
std::string EncodeGb18030(std::u16string_view utf16);

/// Decodes what EncodeGb18030 writes, and any GBK text as DecodeGbk does with InvalidGbk::Replace; codes
/// that are neither GBK nor GB18030 become U+FFFD byte by byte. A character outside the BMP becomes a
/// surrogate pair.
std::u16string DecodeGb18030(std::string_view gb18030);

} // namespace tovalen::text
