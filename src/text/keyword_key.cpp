#include "text/keyword_key.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace tovalen::text {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Unicode 15.1, general category Cf.
constexpr std::array<Range, 21> FormatCharacters{{
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

bool IsFormatCharacter(char32_t cp) {
    // The table is sorted: the first range that ends at or after cp is the only one that can hold it.
    const auto* range = std::lower_bound(FormatCharacters.begin(), FormatCharacters.end(), cp,
                                         [](const Range& r, char32_t c) { return r.last < c; });
    return range != FormatCharacters.end() && range->first <= cp;
}

// Unicode's space separators (Zs), line and paragraph separators, and the C0 and C1 controls that break or
// space a line.
bool IsSpace(char32_t cp) {
    switch (cp) {
    case 0x09: // TAB, LF, VT, FF, CR
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85: // NEL
    case 0xA0: // NBSP
    case 0x1680:
    case 0x2028: // line and paragraph separators
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200A;
    }
}

// The length of the UTF-8 sequence at `p` and its code point; 0 when the byte there starts none.
std::size_t Decode(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    const std::size_t extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                              : lead >= 0xE0 && lead <= 0xEF ? 2
                              : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                             : 0;
    if (extra == 0 || static_cast<std::size_t>(end - p) <= extra)
        return 0;
    cp = extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (p[k] & 0x3F);
    }
    static constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < Smallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return extra + 1;
}

} // namespace

std::string KeywordKey(std::string_view utf8) {
    std::string key;
    key.reserve(utf8.size());
    bool spaceBefore = false;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        char32_t cp = 0;
        std::size_t length = Decode(p, end, cp);
        if (length == 0) {
            // Not UTF-8: the byte is kept, as a character of its own.
            length = 1;
        } else if (IsFormatCharacter(cp)) {
            p += length;
            continue;
        } else if (IsSpace(cp)) {
            spaceBefore = true;
            p += length;
            continue;
        }
        // A space is written only once a character follows it, and never first.
        if (spaceBefore && !key.empty())
            key += ' ';
        spaceBefore = false;
        key.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
    return key;
}

} // namespace tovalen::text
