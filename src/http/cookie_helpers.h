#pragma once
// Text helpers for picking cookie pairs out of response headers and merging them with the cookies sent.
// Texts are GBK; comparisons of names and items are exact, byte for byte.

#include <string>
#include <string_view>
#include <vector>

namespace tovalen::http {

/// The text between the first `startMark` at or after the 1-based `startPos` and the first `endMark` after
/// it; empty when either is missing. A "#引号" in a marker stands for a double quote.
std::string TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark, int startPos = 1,
                        bool ignoreCase = false);

/// Merges fresh cookie pairs over old ones: the fresh pairs first, then the old pairs whose names the fresh
/// ones do not set, without pairs ending in "=deleted", repeats and spaces, joined by "; ". Both arguments
/// lose their spaces; the result is also left in `oldCookies`.
std::string CookieMerge(std::string& oldCookies, std::string& freshCookies);

/// The name of a cookie pair: what stands before its first "=" (or the whole pair), trimmed.
std::string CookieName(std::string_view pair);

/// True when an item of `list` has exactly this cookie name.
bool CookieNameInList(const std::vector<std::string>& list, std::string_view name);

/// `text` split at `delimiter` without repeated items, joined by `delimiter` again.
std::string DedupeList(std::string_view text, std::string_view delimiter);

/// The 1-based index of the first item equal to `item`, or -1.
int FindInList(const std::vector<std::string>& list, std::string_view item);

} // namespace tovalen::http
