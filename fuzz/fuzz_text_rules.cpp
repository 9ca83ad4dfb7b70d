// The GBK text rules and the cookie helpers built on them, checked against what must hold for any input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "http/cookie_helpers.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `needle` stands at byte `at` of `text`, A-Z folded when asked. The rules never fold a trail byte,
// so a match they report passes this looser comparison too.
bool StandsAt(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase) {
    if (at > text.size() || text.size() - at < needle.size())
        return false;
    for (std::size_t k = 0; k < needle.size(); ++k)
        if (ignoreCase ? Fold(text[at + k]) != Fold(needle[k]) : text[at + k] != needle[k])
            return false;
    return true;
}

// Whether `needle` stands anywhere in `text`, byte for byte (A-Z folded when asked).
bool Contains(std::string_view text, std::string_view needle, bool ignoreCase) {
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at)
        if (StandsAt(text, at, needle, ignoreCase))
            return true;
    return false;
}

// Byte offsets where characters begin: a lead byte 0x81-0xFE takes the byte after it along.
std::vector<bool> Boundaries(std::string_view text) {
    std::vector<bool> boundary(text.size() + 1, false);
    for (std::size_t i = 0; i < text.size();) {
        boundary[i] = true;
        i += text::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    boundary[text.size()] = true;
    return boundary;
}

std::string Join(const std::vector<std::string>& pieces, std::string_view delimiter) {
    std::string joined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0)
            joined += delimiter;
        joined += pieces[k];
    }
    return joined;
}

bool HasRepeats(const std::vector<std::string>& items) {
    return std::set<std::string>(items.begin(), items.end()).size() != items.size();
}

// Whether a cookie text, read as the merge reads it, holds an empty pair.
bool HasEmptyItem(std::string_view cookieText) {
    const std::vector<std::string> items = text::Split(text::RemoveAllSpaces(cookieText), ";");
    return std::find(items.begin(), items.end(), std::string()) != items.end();
}

void CheckSearch(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
    const int found = text::Search(text, needle, start, ignoreCase);
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (needle.empty()) {
        TOVALEN_FUZZ_CHECK(found == (from < text.size() ? static_cast<int>(from) + 1 : text::NotFound));
        return;
    }
    const std::vector<bool> boundary = Boundaries(text);
    if (found == text::NotFound) {
        if (!ignoreCase)
            for (std::size_t at = from; at < text.size(); ++at)
                TOVALEN_FUZZ_CHECK(!boundary[at] || !StandsAt(text, at, needle, false));
        return;
    }
    TOVALEN_FUZZ_CHECK(found >= 1 && static_cast<std::size_t>(found) <= text.size());
    const auto at = static_cast<std::size_t>(found) - 1;
    TOVALEN_FUZZ_CHECK(at >= from);
    TOVALEN_FUZZ_CHECK(boundary[at]); // never on a trail byte
    TOVALEN_FUZZ_CHECK(StandsAt(text, at, needle, ignoreCase));
    if (!ignoreCase)
        for (std::size_t earlier = from; earlier < at; ++earlier)
            TOVALEN_FUZZ_CHECK(!boundary[earlier] || !StandsAt(text, earlier, needle, false));
}

void CheckSplit(std::string_view text, std::string_view delimiter) {
    const std::vector<std::string> pieces = text::Split(text, delimiter);
    if (text.empty()) {
        TOVALEN_FUZZ_CHECK(pieces.empty());
        return;
    }
    if (delimiter.empty()) {
        TOVALEN_FUZZ_CHECK(pieces.size() == 1 && pieces[0] == text);
        return;
    }
    // Joined again, the pieces give the text, or the text without a final delimiter.
    const std::string joined = Join(pieces, delimiter);
    TOVALEN_FUZZ_CHECK(joined == text || joined + std::string(delimiter) == text);
}

void CheckTrim(std::string_view text) {
    const std::string trimmed = text::Trim(text);
    TOVALEN_FUZZ_CHECK(text.find(trimmed) != std::string_view::npos);
    TOVALEN_FUZZ_CHECK(text::Trim(trimmed) == trimmed);
    TOVALEN_FUZZ_CHECK(trimmed.empty() || trimmed.front() != ' ');
    TOVALEN_FUZZ_CHECK(!trimmed.starts_with("\xA1\xA1"));
    const std::string bare = text::RemoveAllSpaces(text);
    TOVALEN_FUZZ_CHECK(text::RemoveAllSpaces(trimmed) == bare);
    TOVALEN_FUZZ_CHECK(text::RemoveAllSpaces(bare) == bare);
    TOVALEN_FUZZ_CHECK(bare.size() <= text.size());
}

void CheckReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase) {
    const std::string replaced = text::ReplaceAll(text, from, to, ignoreCase);
    if (from.empty()) {
        TOVALEN_FUZZ_CHECK(replaced == text);
        return;
    }
    TOVALEN_FUZZ_CHECK(text::ReplaceAll(text, from, from, false) == text);
    const int first = text::Search(text, from, 1, ignoreCase);
    if (first == text::NotFound) {
        TOVALEN_FUZZ_CHECK(replaced == text);
    } else {
        // Everything before the first occurrence is kept, and the replacement follows it.
        const auto at = static_cast<std::size_t>(first) - 1;
        TOVALEN_FUZZ_CHECK(std::string_view(replaced).substr(0, at) == text.substr(0, at));
        TOVALEN_FUZZ_CHECK(std::string_view(replaced).substr(at, to.size()) == to);
    }
}

void CheckTextBetween(std::string_view text, std::string_view startMark, std::string_view endMark, int startPos,
                      bool ignoreCase) {
    const std::string between = http::TextBetween(text, startMark, endMark, startPos, ignoreCase);
    if (between.empty())
        return;
    // The cut stands between the two markers, with their placeholders read as double quotes.
    const std::string start = text::ReplaceAll(startMark, text::QuotePlaceholder, "\"");
    const std::string end = text::ReplaceAll(endMark, text::QuotePlaceholder, "\"");
    TOVALEN_FUZZ_CHECK(Contains(text, start + between + end, ignoreCase));
}

void CheckCookieMerge(std::string_view oldText, std::string_view freshText) {
    std::string oldCookies(oldText);
    std::string freshCookies(freshText);
    const std::string merged = http::CookieMerge(oldCookies, freshCookies);
    TOVALEN_FUZZ_CHECK(oldCookies == merged);
    TOVALEN_FUZZ_CHECK(freshCookies == text::RemoveAllSpaces(freshText));
    // The only spaces left are those of the "; " that joins the pairs.
    const std::vector<bool> boundary = Boundaries(merged);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (!boundary[i])
            continue;
        TOVALEN_FUZZ_CHECK(merged[i] != ' ' || (i > 0 && merged[i - 1] == ';'));
        TOVALEN_FUZZ_CHECK(!std::string_view(merged).substr(i).starts_with("\xA1\xA1"));
    }
    // Joined pairs end in "; " only when an empty pair was merged.
    TOVALEN_FUZZ_CHECK(!merged.ends_with("; ") || HasEmptyItem(oldText) || HasEmptyItem(freshText));
    const std::vector<std::string> items = text::Split(merged, "; ");
    TOVALEN_FUZZ_CHECK(!HasRepeats(items));
    for (const std::string& item : items)
        TOVALEN_FUZZ_CHECK(!item.ends_with("=deleted"));
}

void CheckDedupeList(std::string_view text, std::string_view delimiter) {
    const std::string deduped = http::DedupeList(text, delimiter);
    if (delimiter.empty())
        return;
    const std::vector<std::string> before = text::Split(text, delimiter);
    const std::vector<std::string> after = text::Split(deduped, delimiter);
    TOVALEN_FUZZ_CHECK(!HasRepeats(after));
    // The same items. An empty item taken last is dropped when the result is cut again (as a final empty
    // piece always is), so it is left out of the comparison.
    std::set<std::string> kept(before.begin(), before.end());
    std::set<std::string> found(after.begin(), after.end());
    kept.erase(std::string());
    found.erase(std::string());
    TOVALEN_FUZZ_CHECK(kept == found);
    if (!deduped.ends_with(delimiter))
        TOVALEN_FUZZ_CHECK(http::DedupeList(deduped, delimiter) == deduped);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovalen::fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const bool ignoreCase = flags & 1;
    // Start positions around the interesting range: before the text, at its first bytes and beyond.
    const int start = static_cast<int>(input.Byte()) - 2;
    const std::string_view a = input.Text();
    const std::string_view b = input.Text();
    const std::string_view c = input.Text();
    const std::string_view rest = input.Rest();

    CheckSearch(rest, a, start, ignoreCase);
    CheckSplit(rest, a);
    CheckTrim(rest);
    CheckTrim(a);
    CheckReplaceAll(rest, a, b, ignoreCase);
    CheckTextBetween(rest, a, b, start, ignoreCase);
    CheckCookieMerge(a, b);
    CheckCookieMerge(rest, c);
    CheckDedupeList(rest, c.empty() ? std::string_view("; ") : c);
    return 0;
}
