/*
 * Picks marked texts out of header text and merges cookie lists. CookieMerge strips spaces and
 * splits both lists at ";". It puts the fresh pairs first and the old pairs with a new CookieName
 * after them, drops pairs ending in "=deleted", then lets DedupeList remove exact repeats.
 * Positions from text::Search are 1-based and become string offsets by subtracting one.
 */
#include "http/cookie_helpers.h"

#include <unordered_set>

#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

constexpr std::string_view DeletedMarker = "=deleted";
constexpr std::string_view MergedDelimiter = "; ";

} // namespace

std::string TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark, int startPos,
                        bool ignoreCase) {
    const std::string start = text::ReplaceAll(startMark, text::QuotePlaceholder, "\"");
    const std::string end = text::ReplaceAll(endMark, text::QuotePlaceholder, "\"");
    const int found = text::Search(text, start, startPos, ignoreCase);
    if (found == text::NotFound)
        return std::string();
    // cut is the 1-based position just behind the start marker, so cut - 1 is its 0-based offset.
    // For "a=b;" with markers "a=" and ";", found is 1, cut is 3 and the end marker is found at 4,
    // giving substr(2, 1) = "b".
    const int cut = found + static_cast<int>(start.size());
    const int endFound = text::Search(text, end, cut, ignoreCase);
    if (endFound == text::NotFound)
        return std::string();
    return std::string(text.substr(static_cast<std::size_t>(cut - 1), static_cast<std::size_t>(endFound - cut)));
}

std::string CookieMerge(std::string& oldCookies, std::string& freshCookies) {
    oldCookies = text::RemoveAllSpaces(oldCookies);
    freshCookies = text::RemoveAllSpaces(freshCookies);
    const std::vector<std::string> oldList = text::Split(oldCookies, ";");
    std::vector<std::string> freshList = text::Split(freshCookies, ";");

    // The names in the fresh list as it grows, so that of two old pairs with one name only the first is taken.
    std::unordered_set<std::string> names;
    // A fresh "a=deleted" still puts "a" in the set. It is dropped itself below, but it also keeps
    // an old "a=1" out of the result.
    for (const std::string& item : freshList)
        names.insert(CookieName(item));
    for (const std::string& item : oldList)
        if (names.insert(CookieName(item)).second)
            freshList.push_back(item);

    std::string merged;
    for (const std::string& item : freshList) {
        const bool deleted = item.size() >= DeletedMarker.size() &&
                             std::string_view(item).substr(item.size() - DeletedMarker.size()) == DeletedMarker;
        if (!deleted) {
            merged += item;
            merged += MergedDelimiter;
        }
    }
    // Takes off the last "; " the loop left; an empty merge stays empty.
    if (!merged.empty())
        merged.resize(merged.size() - MergedDelimiter.size());
    // Only pairs repeated in full collapse here: two fresh pairs with one name and different
    // values both stay.
    oldCookies = DedupeList(merged, MergedDelimiter);
    return oldCookies;
}

std::string CookieName(std::string_view pair) {
    const int equals = text::Search(pair, "=");
    // equals - 1 turns the 1-based position of "=" into the name's length: "sid=42" gives 4, then
    // "sid".
    return text::Trim(equals == text::NotFound ? pair : pair.substr(0, static_cast<std::size_t>(equals - 1)));
}

bool CookieNameInList(const std::vector<std::string>& list, std::string_view name) {
    for (const std::string& item : list)
        if (CookieName(item) == name)
            return true;
    return false;
}

std::string DedupeList(std::string_view text, std::string_view delimiter) {
    std::string result;
    std::unordered_set<std::string> taken;
    for (std::string& piece : text::Split(text, delimiter)) {
        if (taken.insert(piece).second) {
            result += piece;
            result += delimiter;
        }
    }
    // Takes off the trailing delimiter; when nothing was appended, the result stays empty.
    result.resize(result.size() >= delimiter.size() ? result.size() - delimiter.size() : 0);
    return result;
}

int FindInList(const std::vector<std::string>& list, std::string_view item) {
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k] == item)
            return static_cast<int>(k) + 1;
    return -1;
}

} // namespace tovalen::http
