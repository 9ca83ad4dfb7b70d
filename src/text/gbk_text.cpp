/*
 * Byte-string operations on GBK text that walk it character by character from a boundary, so a
 * match, trim or split never begins on a trail byte. CharLength takes a character's width from
 * IsLeadByte and the bytes left, FindFrom steps by that width, and MatchesAt checks one candidate,
 * folding case only in single-byte characters. Search, Split and ReplaceAll all find through
 * FindFrom. Each helper that takes a byte index expects a character boundary, which callers get by
 * starting at 0, by resuming right after a match, or from BoundaryAtOrAfter.
 */
#include "text/gbk_text.h"

#include <algorithm>
#include <cstddef>

#include "text/gbk_codec.h"
#include "text/utf8.h"

namespace tovalen::text {
namespace {

constexpr unsigned char FullWidthSpaceByte = 0xA1; // the full-width space is A1 A1

unsigned char ByteAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

// Length of the character that starts at byte i (a boundary): a lead byte with a byte behind it takes two.
std::size_t CharLength(std::string_view text, std::size_t i) {
    // The byte count is checked as well, so a lead byte at the very end takes one: in "A\x81" the
    // character at 1 has length 1.
    return IsLeadByte(ByteAt(text, i)) && i + 1 < text.size() ? 2 : 1;
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `needle` stands in `text` at byte i (a character boundary). Letter case is folded only for
// single-byte characters of the text, never for the trail byte of a double-byte one.
bool MatchesAt(std::string_view text, std::size_t i, std::string_view needle, bool ignoreCase) {
    if (!ignoreCase)
        return text.compare(i, needle.size(), needle) == 0;
    std::size_t k = 0;
    while (k < needle.size()) {
        // The width comes from the text, not the needle, so a double-byte character of the text is
        // compared byte for byte even when case is ignored.
        const std::size_t length = CharLength(text, i + k);
        if (length == 1) {
            if (FoldAscii(text[i + k]) != FoldAscii(needle[k]))
                return false;
            ++k;
        } else {
            for (std::size_t n = 0; n < length && k < needle.size(); ++n, ++k)
                if (text[i + k] != needle[k])
                    return false;
        }
    }
    return true;
}

// The first occurrence of a non-empty `needle` at or after byte `from`, which must be a character boundary.
std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase) {
    if (needle.size() > text.size())
        return std::string_view::npos;
    // The highest start at which the needle still fits; the size check above keeps this from
    // wrapping below zero.
    const std::size_t last = text.size() - needle.size();
    // Stepping by CharLength skips trail bytes: in "\xB0\x41" a search for "A" goes from 0 to 2
    // and never tries the 0x41 at 1.
    for (std::size_t i = from; i <= last; i += CharLength(text, i)) {
        // A cheap test of the first byte before the full comparison.
        if ((ignoreCase ? FoldAscii(text[i]) == FoldAscii(needle[0]) : text[i] == needle[0]) &&
            MatchesAt(text, i, needle, ignoreCase))
            return i;
    }
    return std::string_view::npos;
}

// The first character boundary at or after byte `offset`, counting characters from the first byte.
std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t offset) {
    // Boundaries can only be known by scanning from the first byte: in "\xB0\xA1X", offset 1 steps
    // 0 to 2 and yields 2.
    std::size_t i = 0;
    while (i < offset && i < text.size())
        i += CharLength(text, i);
    return i;
}

bool IsSpaceAt(std::string_view text, std::size_t i, std::size_t length) {
    return length == 1 ? text[i] == ' '
                       : ByteAt(text, i) == FullWidthSpaceByte && ByteAt(text, i + 1) == FullWidthSpaceByte;
}

} // namespace

bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

int Search(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
    // 1-based start into a 0-based byte index: a start of 3 gives 2, and 0 or negative gives 0.
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (from >= text.size())
        return NotFound;
    // An empty needle yields the clamped position as it is, without moving it to a boundary.
    if (needle.empty())
        return static_cast<int>(from) + 1;
    const std::size_t found = FindFrom(text, needle, BoundaryAtOrAfter(text, from), ignoreCase);
    return found == std::string_view::npos ? NotFound : static_cast<int>(found) + 1;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    // The size check comes first because MatchesAt reads the text at every byte of the prefix.
    return text.size() >= prefix.size() && MatchesAt(text, 0, prefix, true);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && MatchesAt(a, 0, b, true);
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t pieceStart = 0;
    // Each search resumes right after the delimiter just found, so matches never overlap: "a,,b"
    // cut at "," gives "a", "", "b".
    for (std::size_t found; (found = FindFrom(text, delimiter, pieceStart, false)) != std::string_view::npos;) {
        pieces.emplace_back(text.substr(pieceStart, found - pieceStart));
        pieceStart = found + delimiter.size();
    }
    // A final delimiter leaves pieceStart at the text's size, so no empty last piece is added.
    if (pieceStart < text.size())
        pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

std::string Trim(std::string_view text) {
    // first at the size and lastEnd at 0 mean no non-space character yet; only non-space
    // characters move them, so an all-space text yields an empty string.
    std::size_t first = text.size();
    std::size_t lastEnd = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        if (!IsSpaceAt(text, i, length)) {
            first = std::min(first, i);
            lastEnd = i + length;
        }
        i += length;
    }
    return first < lastEnd ? std::string(text.substr(first, lastEnd - first)) : std::string();
}

std::string RemoveAllSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        if (!IsSpaceAt(text, i, length))
            result.append(text.substr(i, length));
        i += length;
    }
    return result;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase) {
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    // The search resumes after the replaced match, not inside it: "aaa" with "aa" replaced by "b"
    // gives "ba".
    for (std::size_t found; (found = FindFrom(text, from, copied, ignoreCase)) != std::string_view::npos;) {
        result.append(text.substr(copied, found - copied));
        result.append(to);
        copied = found + from.size();
    }
    result.append(text.substr(copied));
    return result;
}

std::string Gbk(std::string_view utf8) {
    // UTF-8 that is not valid becomes '?' here already, before EncodeGbk turns characters GBK
    // lacks into '?'.
    return EncodeGbk(Utf16FromUtf8(utf8, u'?'));
}

} // namespace tovalen::text
