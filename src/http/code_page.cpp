#include "http/code_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <exception>

#include <iconv.h>

#include "regex/regex_object.h"
#include "text/gbk_codec.h"

namespace tovalen::http {
namespace {

constexpr std::string_view MetaPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr std::size_t MetaSearchBytes = 1024;
constexpr std::size_t ConvertSliceBytes = 64 * 1024;

struct Composition {
    char16_t base;
    char16_t mark;
    char16_t composed;
};

// Every canonical pair (base, combining mark) whose composed character GBK holds, sorted by base and mark.
// Taken from the Unicode Character Database: the characters of CP936 with a two-character canonical
// decomposition that NFC composes again.
constexpr std::array<Composition, 88> Compositions = {{
    {0x003C, 0x0338, 0x226E}, {0x003D, 0x0338, 0x2260}, {0x003E, 0x0338, 0x226F}, // ≮ ≠ ≯
    {0x0061, 0x0300, 0x00E0}, {0x0061, 0x0301, 0x00E1}, {0x0061, 0x0304, 0x0101}, // à á ā
    {0x0061, 0x030C, 0x01CE}, {0x0065, 0x0300, 0x00E8}, {0x0065, 0x0301, 0x00E9}, // ǎ è é
    {0x0065, 0x0302, 0x00EA}, {0x0065, 0x0304, 0x0113}, {0x0065, 0x030C, 0x011B}, // ê ē ě
    {0x0069, 0x0300, 0x00EC}, {0x0069, 0x0301, 0x00ED}, {0x0069, 0x0304, 0x012B}, // ì í ī
    {0x0069, 0x030C, 0x01D0}, {0x006E, 0x0301, 0x0144}, {0x006E, 0x030C, 0x0148}, // ǐ ń ň
    {0x006F, 0x0300, 0x00F2}, {0x006F, 0x0301, 0x00F3}, {0x006F, 0x0304, 0x014D}, // ò ó ō
    {0x006F, 0x030C, 0x01D2}, {0x0075, 0x0300, 0x00F9}, {0x0075, 0x0301, 0x00FA}, // ǒ ù ú
    {0x0075, 0x0304, 0x016B}, {0x0075, 0x0308, 0x00FC}, {0x0075, 0x030C, 0x01D4}, // ū ü ǔ
    {0x00FC, 0x0300, 0x01DC}, {0x00FC, 0x0301, 0x01D8}, {0x00FC, 0x0304, 0x01D6}, // ǜ ǘ ǖ
    {0x00FC, 0x030C, 0x01DA}, {0x0415, 0x0308, 0x0401}, {0x0418, 0x0306, 0x0419}, // ǚ Ё Й
    {0x0435, 0x0308, 0x0451}, {0x0438, 0x0306, 0x0439}, {0x304B, 0x3099, 0x304C}, // ё й が
    {0x304D, 0x3099, 0x304E}, {0x304F, 0x3099, 0x3050}, {0x3051, 0x3099, 0x3052}, // ぎ ぐ げ
    {0x3053, 0x3099, 0x3054}, {0x3055, 0x3099, 0x3056}, {0x3057, 0x3099, 0x3058}, // ご ざ じ
    {0x3059, 0x3099, 0x305A}, {0x305B, 0x3099, 0x305C}, {0x305D, 0x3099, 0x305E}, // ず ぜ ぞ
    {0x305F, 0x3099, 0x3060}, {0x3061, 0x3099, 0x3062}, {0x3064, 0x3099, 0x3065}, // だ ぢ づ
    {0x3066, 0x3099, 0x3067}, {0x3068, 0x3099, 0x3069}, {0x306F, 0x3099, 0x3070}, // で ど ば
    {0x306F, 0x309A, 0x3071}, {0x3072, 0x3099, 0x3073}, {0x3072, 0x309A, 0x3074}, // ぱ び ぴ
    {0x3075, 0x3099, 0x3076}, {0x3075, 0x309A, 0x3077}, {0x3078, 0x3099, 0x3079}, // ぶ ぷ べ
    {0x3078, 0x309A, 0x307A}, {0x307B, 0x3099, 0x307C}, {0x307B, 0x309A, 0x307D}, // ぺ ぼ ぽ
    {0x309D, 0x3099, 0x309E}, {0x30A6, 0x3099, 0x30F4}, {0x30AB, 0x3099, 0x30AC}, // ゞ ヴ ガ
    {0x30AD, 0x3099, 0x30AE}, {0x30AF, 0x3099, 0x30B0}, {0x30B1, 0x3099, 0x30B2}, // ギ グ ゲ
    {0x30B3, 0x3099, 0x30B4}, {0x30B5, 0x3099, 0x30B6}, {0x30B7, 0x3099, 0x30B8}, // ゴ ザ ジ
    {0x30B9, 0x3099, 0x30BA}, {0x30BB, 0x3099, 0x30BC}, {0x30BD, 0x3099, 0x30BE}, // ズ ゼ ゾ
    {0x30BF, 0x3099, 0x30C0}, {0x30C1, 0x3099, 0x30C2}, {0x30C4, 0x3099, 0x30C5}, // ダ ヂ ヅ
    {0x30C6, 0x3099, 0x30C7}, {0x30C8, 0x3099, 0x30C9}, {0x30CF, 0x3099, 0x30D0}, // デ ド バ
    {0x30CF, 0x309A, 0x30D1}, {0x30D2, 0x3099, 0x30D3}, {0x30D2, 0x309A, 0x30D4}, // パ ビ ピ
    {0x30D5, 0x3099, 0x30D6}, {0x30D5, 0x309A, 0x30D7}, {0x30D8, 0x3099, 0x30D9}, // ブ プ ベ
    {0x30D8, 0x309A, 0x30DA}, {0x30DB, 0x3099, 0x30DC}, {0x30DB, 0x309A, 0x30DD}, // ペ ボ ポ
    {0x30FD, 0x3099, 0x30FE},                                                     // ヾ
}};

bool IsCombiningMark(char16_t unit) {
    return (unit >= 0x0300 && unit <= 0x036F) || unit == 0x3099 || unit == 0x309A;
}

char16_t Compose(char16_t base, char16_t mark) {
    const auto* it = std::lower_bound(Compositions.begin(), Compositions.end(), Composition{base, mark, 0},
                                      [](const Composition& a, const Composition& b) {
                                          return a.base != b.base ? a.base < b.base : a.mark < b.mark;
                                      });
    return it != Compositions.end() && it->base == base && it->mark == mark ? it->composed : 0;
}

// The charset name to hand to iconv, or empty for a name that is not one. The names of the GBK family go to
// CP936, so that a GBK page declared as "GBK" or "GB2312" comes back byte for byte.
std::string IconvName(std::string_view declared) {
    if (declared.empty() || declared.size() > 64)
        return {};
    std::string lower;
    for (const char c : declared) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                             c == '_' || c == '.' || c == ':';
        if (!allowed)
            return {}; // glibc would also take quotes, spaces, "//" suffixes and an empty name: none is a charset
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    static constexpr std::string_view GbkNames[] = {"chinese",   "cp936",   "csgb2312",    "csiso58gb231280",
                                                    "gb2312",    "gb_2312", "gb_2312-80",  "gbk",
                                                    "iso-ir-58", "ms936",   "windows-936", "x-gbk"};
    if (std::find(std::begin(GbkNames), std::end(GbkNames), lower) != std::end(GbkNames))
        return "CP936";
    return std::string(declared);
}

// Decodes `bytes` from `charset` into UTF-16. Each byte that starts no valid sequence becomes U+FFFD and
// decoding goes on behind it; a sequence cut off at the end becomes one U+FFFD. False when the system does
// not know the charset.
bool DecodeCharset(std::string_view bytes, const std::string& charset, std::u16string& out) {
    iconv_t cd = iconv_open("UTF-16LE", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string buffer(bytes.size() * 2 + 16, '\0');
    std::size_t written = 0;
    char* in = const_cast<char*>(bytes.data());
    const char* const end = bytes.data() + bytes.size();
    auto appendReplacement = [&] {
        if (buffer.size() - written < 2)
            buffer.resize(buffer.size() * 2);
        buffer[written++] = static_cast<char>(0xFD);
        buffer[written++] = static_cast<char>(0xFF);
    };
    for (;;) {
        // Once the input is used up, one more call flushes what a stateful converter still holds. The input
        // goes in slices, so that a body full of bad bytes costs no more than a clean one.
        const bool flushing = in == end;
        std::size_t inLeft = std::min(static_cast<std::size_t>(end - in), ConvertSliceBytes);
        const bool lastSlice = in + inLeft == end;
        char* outPtr = buffer.data() + written;
        std::size_t outLeft = buffer.size() - written;
        const std::size_t rc =
            flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft) : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
        written = static_cast<std::size_t>(outPtr - buffer.data());
        if (error == E2BIG) {
            buffer.resize(buffer.size() * 2);
        } else if (error == EILSEQ && !flushing) {
            appendReplacement();
            ++in;
        } else if (error == EINVAL && !flushing) {
            // A sequence cut off at the end of a slice is taken again with the next one.
            if (lastSlice) {
                appendReplacement();
                in = const_cast<char*>(end);
            }
        } else if (error != 0 || flushing) {
            break;
        }
    }
    iconv_close(cd);
    out.resize(written / 2);
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<char16_t>(static_cast<unsigned char>(buffer[2 * k]) |
                                       static_cast<unsigned char>(buffer[2 * k + 1]) << 8);
    return true;
}

} // namespace

std::u16string ToUtf16(std::string_view text, bool withoutTerminator) {
    try {
        // The text ends at its first zero byte, as every text of the program does.
        text = text.substr(0, text.find('\0'));
        if (text.empty())
            return {};
        std::u16string units = text::DecodeGbk(text);
        if (!withoutTerminator)
            units.push_back(u'\0');
        return units;
    } catch (const std::exception&) {
        return {};
    }
}

std::string FromUtf16(std::string_view utf16leBytes) {
    try {
        std::u16string units;
        units.reserve(utf16leBytes.size() / 2);
        for (std::size_t k = 0; k + 1 < utf16leBytes.size(); k += 2) {
            const auto unit = static_cast<char16_t>(static_cast<unsigned char>(utf16leBytes[k]) |
                                                    static_cast<unsigned char>(utf16leBytes[k + 1]) << 8);
            if (unit == 0)
                break;
            units.push_back(unit);
        }
        return FromUtf16(std::u16string_view(units));
    } catch (const std::exception&) {
        return {};
    }
}

std::string FromUtf16(std::u16string_view utf16) {
    try {
        utf16 = utf16.substr(0, utf16.find(u'\0'));
        if (std::none_of(utf16.begin(), utf16.end(), IsCombiningMark))
            return text::EncodeGbk(utf16);
        std::u16string composed;
        composed.reserve(utf16.size());
        for (const char16_t unit : utf16) {
            const char16_t precomposed =
                IsCombiningMark(unit) && !composed.empty() ? Compose(composed.back(), unit) : char16_t{0};
            if (precomposed != 0)
                composed.back() = precomposed;
            else
                composed.push_back(unit);
        }
        return text::EncodeGbk(composed);
    } catch (const std::exception&) {
        return {};
    }
}

std::string DecodePageCharset(std::string_view pageText, std::string_view body, regex::RegexObject& re) {
    try {
        // Every download runs the meta pattern, whatever thread it is on: it is compiled once for the process.
        static const regex::SharedPattern metaPattern(MetaPattern);
        if (!re.Create(metaPattern, pageText.substr(0, MetaSearchBytes)))
            return std::string(pageText);
        const std::string declared = re.GetSubMatchText(1, 1);
        if (declared.empty() || declared == "gbk" || declared == "gb2312")
            return std::string(pageText);
        const std::string charset = IconvName(declared);
        std::u16string decoded;
        if (charset.empty() || !DecodeCharset(body, charset, decoded))
            return std::string(pageText); // a charset the system does not know: the page as it came
        // A byte-order mark at the start is no part of the text.
        std::u16string_view text = decoded;
        if (!text.empty() && text.front() == 0xFEFF)
            text.remove_prefix(1);
        // Cut at the first zero character, as the page text is cut at its first zero byte.
        return FromUtf16(text);
    } catch (const std::exception&) {
        return std::string(pageText);
    }
}

} // namespace tovalen::http
