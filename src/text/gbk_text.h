#pragma once
// The text rules that every part of the program follows for GBK (code page 936) byte strings.

#include <string>
#include <string_view>
#include <vector>

namespace tovalen::text {

/// Positions count bytes from 1; a search that finds nothing yields NotFound.
inline constexpr int NotFound = -1;

/// True for the lead bytes 0x81-0xFE: with a byte behind it in the text, such a byte starts a double-byte
/// character. A lead byte at the very end of a text counts as a character of its own.
bool IsLeadByte(unsigned char byte);

/// First occurrence of `needle` in `text` at or after the 1-based `start` (1 or less: the first byte).
/// Steps over double-byte characters, so a match never begins on a trail byte (a `start` on a trail byte
/// moves on to the next character). `ignoreCase` folds A-Z only, and never in a double-byte character.
/// An empty needle yields `start` (clamped to 1) when a byte remains there, else NotFound.
int Search(std::string_view text, std::string_view needle, int start = 1, bool ignoreCase = false);

/// Whether `text` begins with `prefix`, letter case folded as Search folds it (A-Z of single-byte
/// characters only).
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

/// Whether `a` and `b` are the same text, letter case folded as Search folds it.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// Cuts `text` at every occurrence of `delimiter` (found as Search does, exact case). Empty pieces between
/// delimiters and before a leading delimiter are kept; an empty piece after a final delimiter is dropped.
/// An empty text gives an empty list; an empty delimiter gives the whole text as the one piece.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);

/// Removes the ASCII space and the full-width space (A1 A1) at both ends; never TAB, CR or LF.
std::string Trim(std::string_view text);

/// Removes every ASCII space and full-width space (A1 A1).
std::string RemoveAllSpaces(std::string_view text);

/// Replaces every occurrence of `from` (found as Search does, left to right, no overlap) by `to`.
/// An empty `from` leaves the text unchanged.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase = false);

/// "#引号" in GBK (23 D2 FD BA C5): stands for one double quote in markers and patterns.
inline constexpr std::string_view QuotePlaceholder = "\x23\xD2\xFD\xBA\xC5";

/// Converts a UTF-8 literal of the source code into GBK, once (for captions, marks and messages).
/// Characters that GBK cannot hold become "?".
std::string Gbk(std::string_view utf8);

} // namespace tovalen::text
