// RegexObject with any pattern over any subject and every option combination: it must never crash or hang,
// and whatever it reports must be found in the subject where it says.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "regex/regex_object.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;

// Match or group text: empty with position -1 when out of range; otherwise the subject holds it at its
// position, byte for byte.
void CheckText(std::string_view subject, const std::string& found, int position, bool inRange) {
    if (!inRange) {
        TOVALEN_FUZZ_CHECK(found.empty());
        TOVALEN_FUZZ_CHECK(position == -1);
        return;
    }
    if (position == -1) { // a group that took no part
        TOVALEN_FUZZ_CHECK(found.empty());
        return;
    }
    TOVALEN_FUZZ_CHECK(position >= 0 && static_cast<std::size_t>(position) <= subject.size());
    TOVALEN_FUZZ_CHECK(subject.substr(static_cast<std::size_t>(position), found.size()) == found);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovalen::fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const bool caseSensitive = flags & 1;
    const bool multiline = flags & 2;
    const bool global = flags & 4;
    const bool expand = flags & 8;
    const std::uint8_t placeholderAt = input.Byte();
    std::string pattern(input.Text());
    const std::string_view subject = input.Rest();
    if (flags & 16)
        pattern.insert(std::min<std::size_t>(placeholderAt, pattern.size()), text::QuotePlaceholder);

    regex::RegexObject re;
    const bool created = re.Create(pattern, subject, caseSensitive, multiline, global, expand);
    const int count = re.GetMatchCount();
    const int groups = re.GetSubMatchCount();
    TOVALEN_FUZZ_CHECK(count >= 0 && groups >= 0);
    if (!created)
        TOVALEN_FUZZ_CHECK(count == 0 && re.Replace("x").empty());
    if (created && !expand)
        TOVALEN_FUZZ_CHECK(re.GetPattern() == pattern);
    if (!global)
        TOVALEN_FUZZ_CHECK(count <= 1);
    if (count == 0)
        TOVALEN_FUZZ_CHECK(groups == 0);
    // Replacing every match by itself gives the subject back.
    if (created)
        TOVALEN_FUZZ_CHECK(re.Replace("$&") == subject);

    const int matchNumbers[] = {INT_MIN, -1, 0, 1, 2, count / 2, count - 1, count, count + 1, INT_MAX};
    for (const int i : matchNumbers) {
        const bool matchInRange = i >= 1 && i <= count;
        int position = 12345;
        const std::string match = re.GetMatchText(i, &position);
        CheckText(subject, match, position, matchInRange);
        TOVALEN_FUZZ_CHECK(re.GetMatchText(i) == match);
        const int groupNumbers[] = {INT_MIN, -1, 0, 1, 2, groups, groups + 1, INT_MAX};
        for (const int j : groupNumbers) {
            int groupPosition = 12345;
            const std::string group = re.GetSubMatchText(i, j, &groupPosition);
            CheckText(subject, group, groupPosition, matchInRange && j >= 1 && j <= groups);
        }
    }

    // The object stays usable: a plain pattern on the same object starts over.
    TOVALEN_FUZZ_CHECK(re.Create("a", "bab", true));
    TOVALEN_FUZZ_CHECK(re.GetMatchCount() == 1 && re.GetMatchText(1) == "a");
    return 0;
}
