/*
 * Converts between UTF-8 and UTF-16 by hand, one sequence or code unit at a time, with no state
 * kept between calls. Bad input never stops a conversion: each bad UTF-8 byte becomes one
 * replacement unit, and each lone surrogate becomes U+FFFD.
 */
#include "text/utf8.h"

namespace tovalen::text {

std::u16string Utf16FromUtf8(std::string_view utf8, char16_t invalid) {
    std::u16string utf16;
    // UTF-16 never needs more code units than the UTF-8 has bytes, since four bytes give at most
    // two units.
    utf16.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            utf16.push_back(lead);
            ++p;
            continue;
        }
        // The count of continuation bytes the lead byte calls for; -1 for C0, C1, F5 to FF and a
        // stray continuation byte.
        const int extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                          : lead >= 0xE0 && lead <= 0xEF ? 2
                          : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                         : -1;
        char32_t cp = extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // Enough bytes must follow the lead for all its continuation bytes.
        bool valid = extra > 0 && end - p > extra;
        for (int k = 1; valid && k <= extra; ++k) {
            valid = (p[k] & 0xC0) == 0x80;
            cp = cp << 6 | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
        // Smallest is indexed only when valid is true, which rules out an extra of -1; E0 80 80
        // decodes to 0, below 0x800, and is rejected as overlong.
        if (valid && (cp < Smallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            valid = false;
        if (!valid) {
            utf16.push_back(invalid);
            // Only the lead byte is consumed, so the bytes after it are read afresh.
            ++p;
            continue;
        }
        p += extra + 1;
        // Outside the BMP comes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D800 +
        // 0x3D = D83D and DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            utf16.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            utf16.push_back(static_cast<char16_t>(cp));
        }
    }
    return utf16;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string utf8;
    // One code unit takes at most three bytes, and a pair takes four for two units.
    utf8.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one is joined into one code point and both units are
        // consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            utf8.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | cp >> 6));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | cp >> 12));
            utf8.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | cp >> 18));
            utf8.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return utf8;
}

} // namespace tovalen::text
