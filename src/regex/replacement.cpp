/*
 * Builds the replaced subject in one pass. For each match record in `offsets`, it copies the text
 * since the previous match ended, then expands the replacement template for that match, then moves
 * past the match. The text after the last match is appended at the end. `copied` only moves
 * forward, so the records are read in the order they are stored.
 */
#include "regex/replacement.h"

#include "regex/match_offsets.h"

namespace tovalen::regex::detail {

std::u16string ReplaceMatches(std::u16string_view subject, std::span<const std::uint32_t> offsets,
                              std::size_t groupCount, std::u16string_view replacement) {
    // Two offsets for the whole match plus two per group; with 2 groups a record holds 6 offsets.
    const std::size_t stride = 2 * (groupCount + 1);
    std::u16string result;
    result.reserve(subject.size());
    std::size_t copied = 0;
    // Only whole records are read; with no matches the loop never runs and the subject comes back
    // unchanged.
    for (std::size_t at = 0; at + stride <= offsets.size(); at += stride) {
        const std::uint32_t* match = &offsets[at];
        result.append(subject.substr(copied, match[0] - copied));
        auto appendGroup = [&](std::size_t group) {
            const std::uint32_t start = match[2 * group];
            // A group that took no part adds nothing, so "$2" for it expands to the empty text.
            if (start != UnsetOffset)
                result.append(subject.substr(start, match[2 * group + 1] - start));
        };
        for (std::size_t k = 0; k < replacement.size(); ++k) {
            const char16_t c = replacement[k];
            const char16_t next = k + 1 < replacement.size() ? replacement[k + 1] : u'\0';
            auto isDigit = [](char16_t d) { return d >= u'0' && d <= u'9'; };
            // A "$" that ends the template has nothing to name, so it is kept as is.
            if (c != u'$' || k + 1 >= replacement.size()) {
                result.push_back(c);
                continue;
            }
            if (next == u'$') {
                result.push_back(u'$');
                ++k;
            } else if (next == u'&') {
                appendGroup(0);
                ++k;
            } else if (next == u'`') {
                result.append(subject.substr(0, match[0]));
                ++k;
            } else if (next == u'\'') {
                result.append(subject.substr(match[1]));
                ++k;
            } else if (isDigit(next)) {
                const std::size_t one = next - u'0';
                const char16_t after = k + 2 < replacement.size() ? replacement[k + 2] : u'\0';
                // The two-digit group is tried first: "$12" with 12 groups takes group 12, while
                // with 3 groups it takes group 1 and the "2" is copied on the next pass.
                const std::size_t two = isDigit(after) ? one * 10 + (after - u'0') : 0;
                if (two >= 1 && two <= groupCount) {
                    appendGroup(two);
                    k += 2;
                } else if (one >= 1 && one <= groupCount) {
                    appendGroup(one);
                    ++k;
                } else {
                    result.push_back(c);
                }
            } else {
                result.push_back(c); // a "$" that names nothing stands for itself
            }
        }
        // The next copy resumes at the end of this match.
        copied = match[1];
    }
    result.append(subject.substr(copied));
    return result;
}

} // namespace tovalen::regex::detail
