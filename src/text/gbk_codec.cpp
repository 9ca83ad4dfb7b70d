#include "text/gbk_codec.h"

#include <array>
#include <cstdint>
#include <memory>

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/iconv_unit.h"

namespace tovalen::text {
namespace {

constexpr unsigned FirstLead = 0x81;
constexpr unsigned LastLead = 0xFE;
constexpr char16_t Replacement = 0xFFFD;
constexpr char16_t EscapeBase = 0xF700;

// The mapping of the C library's CP936 converter, read out when the program was built (gbk_table_generator):
// PairTable[(lead - 0x81) * 256 + trail] and SingleTable[byte - 0x80] decode (0: invalid), EncodeTable[unit]
// encodes (0: unmappable; below 0x100: one byte; else lead << 8 | trail). Every GBK character is one UTF-16
// code unit (the converter maps none outside the BMP), which keeps byte and code-unit positions in step.
// Being constant data, the tables cost nothing at start-up.
#include "gbk_tables.inc"

// The four-byte codes of GB18030 count up from 81 30 81 30: those below FourByteBmpCount stand for BMP
// characters (in a table), those from FourByteSupplementaryBase on for U+10000 onward, in order.
constexpr unsigned FourByteBmpCount = 39420;
constexpr unsigned FourByteSupplementaryBase = 189000;

// GB18030 where CP936 has nothing: two-byte codes that CP936 leaves unassigned, the four-byte codes of the
// BMP, and the way back for every character CP936 cannot encode. Read out of the C library's GB18030
// converter once, by the first thread that needs them (only text from outside GBK does), then only read.
struct Gb18030Tables {
    std::array<char16_t, (LastLead - FirstLead + 1) * 256> pair{}; // only where CP936's pair is 0
    std::unique_ptr<char16_t[]> fourByte = std::make_unique<char16_t[]>(FourByteBmpCount); // 0: none
    // 0: none; below 0x10000 a pair (lead << 8 | trail); else 0x10000 + the four-byte code's number
    std::unique_ptr<std::uint32_t[]> encode = std::make_unique<std::uint32_t[]>(65536);

    Gb18030Tables() {
        iconv_t toUtf16 = iconv_open("UTF-16LE", "GB18030");
        if (toUtf16 == reinterpret_cast<iconv_t>(-1))
            return;
        // Characters CP936 encodes keep their CP936 bytes; GB18030 is only asked for the rest.
        const auto unclaimed = [](char16_t unit) { return unit >= 0x80 && EncodeTable[unit] == 0; };
        for (unsigned lead = FirstLead; lead <= LastLead; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const std::size_t at = (lead - FirstLead) * 256 + trail;
                if (PairTable[at] != 0)
                    continue;
                const unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
                const char16_t unit = DecodeOne(toUtf16, in, 2);
                if (unit != 0 && unclaimed(unit)) {
                    pair[at] = unit;
                    encode[unit] = lead << 8 | trail;
                }
            }
        for (unsigned code = 0; code < FourByteBmpCount; ++code) {
            const unsigned char in[4] = {
                static_cast<unsigned char>(0x81 + code / 12600), static_cast<unsigned char>(0x30 + code / 1260 % 10),
                static_cast<unsigned char>(0x81 + code / 10 % 126), static_cast<unsigned char>(0x30 + code % 10)};
            const char16_t unit = DecodeOne(toUtf16, in, 4);
            if (unit != 0 && unclaimed(unit) && encode[unit] == 0) {
                fourByte[code] = unit;
                encode[unit] = 0x10000 + code;
            }
        }
        iconv_close(toUtf16);
    }
};

const Gb18030Tables& GetGb18030Tables() {
    static const Gb18030Tables tables;
    return tables;
}

void PutFourByteCode(std::uint32_t code, char*& out) {
    *out++ = static_cast<char>(0x81 + code / 12600);
    *out++ = static_cast<char>(0x30 + code / 1260 % 10);
    *out++ = static_cast<char>(0x81 + code / 10 % 126);
    *out++ = static_cast<char>(0x30 + code % 10);
}

// Widens the ASCII run at the front of [in, end) into `out`; returns how many bytes it took.
std::size_t WidenAscii(const unsigned char* in, const unsigned char* end, char16_t* out) {
    const unsigned char* p = in;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        p += 16;
        out += 16;
    }
#endif
    while (p < end && *p < 0x80)
        *out++ = *p++;
    return static_cast<std::size_t>(p - in);
}

// Narrows the ASCII run at the front of [in, end) into `out`; returns how many code units it took.
std::size_t NarrowAscii(const char16_t* in, const char16_t* end, char* out) {
    const char16_t* p = in;
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        // Packing saturates units 0x80-0x7FFF to a byte with its top bit set; units from 0x8000 up have the
        // top bit of their own high byte set. Either way a sign mask shows them.
        const __m128i bytes = _mm_packus_epi16(low, high);
        if (_mm_movemask_epi8(bytes) != 0 || _mm_movemask_epi8(_mm_or_si128(low, high)) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        p += 16;
        out += 16;
    }
#endif
    while (p < end && *p < 0x80)
        *out++ = static_cast<char>(*p++);
    return static_cast<std::size_t>(p - in);
}

} // namespace

std::size_t DecodeGbkInto(std::string_view gbk, char16_t* out, InvalidGbk invalid) {
    char16_t* const begin = out;
    const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    const auto* end = p + gbk.size();
    while (p < end) {
        const std::size_t ascii = WidenAscii(p, end, out);
        p += ascii;
        out += ascii;
        while (p < end && *p >= 0x80) {
            const unsigned b = *p;
            char16_t unit = 0;
            if (b >= FirstLead && b <= LastLead && end - p >= 2 && (unit = PairTable[(b - FirstLead) * 256 + p[1]])) {
                p += 2;
            } else {
                // A byte that starts no valid pair stands alone; the byte after it is read afresh, so an
                // ASCII byte (a quote, a line feed) behind a stray lead byte keeps its meaning.
                unit = SingleTable[b - 0x80];
                if (unit == 0)
                    unit = invalid == InvalidGbk::Escape ? static_cast<char16_t>(EscapeBase + b) : Replacement;
                ++p;
            }
            *out++ = unit;
        }
    }
    return static_cast<std::size_t>(out - begin);
}

std::u16string DecodeGbk(std::string_view gbk, InvalidGbk invalid) {
    std::u16string result;
    if (gbk.empty())
        return result;
    result.resize(gbk.size()); // never more code units than bytes
    result.resize(DecodeGbkInto(gbk, result.data(), invalid));
    return result;
}

std::string EncodeGbk(std::u16string_view utf16, InvalidGbk invalid) {
    std::string result;
    if (utf16.empty())
        return result;
    result.resize(utf16.size() * 2);
    char* out = result.data();
    const char16_t* p = utf16.data();
    const char16_t* end = p + utf16.size();
    while (p < end) {
        const std::size_t ascii = NarrowAscii(p, end, out);
        p += ascii;
        out += ascii;
        if (p == end)
            break;
        const char16_t unit = *p++;
        const std::uint16_t code = EncodeTable[unit];
        if (code >= 0x100) {
            *out++ = static_cast<char>(code >> 8);
            *out++ = static_cast<char>(code & 0xFF);
        } else if (code != 0) {
            *out++ = static_cast<char>(code);
        } else if (invalid == InvalidGbk::Escape && unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            *out++ = static_cast<char>(unit - EscapeBase);
        } else {
            // A surrogate pair is one character outside the BMP: one "?" for both halves.
            if (unit >= 0xD800 && unit <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                ++p;
            *out++ = '?';
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::string EncodeGb18030(std::u16string_view utf16) {
    std::string result;
    if (utf16.empty())
        return result;
    result.resize(utf16.size() * 4);
    char* out = result.data();
    const char16_t* p = utf16.data();
    const char16_t* end = p + utf16.size();
    while (p < end) {
        const std::size_t ascii = NarrowAscii(p, end, out);
        p += ascii;
        out += ascii;
        if (p == end)
            break;
        const char16_t unit = *p++;
        const std::uint16_t code = EncodeTable[unit];
        if (code >= 0x100) {
            *out++ = static_cast<char>(code >> 8);
            *out++ = static_cast<char>(code & 0xFF);
        } else if (code != 0) {
            *out++ = static_cast<char>(code);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const std::uint32_t cp = 0x10000 + ((unit - 0xD800u) << 10) + (*p++ - 0xDC00u);
            PutFourByteCode(FourByteSupplementaryBase + (cp - 0x10000), out);
        } else if (const std::uint32_t extra = GetGb18030Tables().encode[unit]; extra >= 0x10000) {
            PutFourByteCode(extra - 0x10000, out);
        } else if (extra != 0) {
            *out++ = static_cast<char>(extra >> 8);
            *out++ = static_cast<char>(extra & 0xFF);
        } else {
            *out++ = '?';
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::u16string DecodeGb18030(std::string_view gb18030) {
    std::u16string result;
    if (gb18030.empty())
        return result;
    result.resize(gb18030.size()); // a four-byte code is at most two code units
    char16_t* out = result.data();
    const auto* p = reinterpret_cast<const unsigned char*>(gb18030.data());
    const auto* end = p + gb18030.size();
    const auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
    const auto isLead = [](unsigned char b) { return b >= FirstLead && b <= LastLead; };
    while (p < end) {
        const std::size_t ascii = WidenAscii(p, end, out);
        p += ascii;
        out += ascii;
        while (p < end && *p >= 0x80) {
            const unsigned b = *p;
            if (isLead(*p) && end - p >= 2) {
                if (char16_t unit = PairTable[(b - FirstLead) * 256 + p[1]]) {
                    *out++ = unit;
                    p += 2;
                    continue;
                }
                if (end - p >= 4 && isDigit(p[1]) && isLead(p[2]) && isDigit(p[3])) {
                    const std::uint32_t code =
                        ((((b - FirstLead) * 10u + (p[1] - 0x30u)) * 126u + (p[2] - FirstLead)) * 10u) + (p[3] - 0x30u);
                    if (code < FourByteBmpCount) {
                        if (char16_t unit = GetGb18030Tables().fourByte[code]) {
                            *out++ = unit;
                            p += 4;
                            continue;
                        }
                    } else if (code >= FourByteSupplementaryBase && code - FourByteSupplementaryBase < 0x100000) {
                        const std::uint32_t cp = code - FourByteSupplementaryBase;
                        *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
                        *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                        p += 4;
                        continue;
                    }
                } else if (char16_t unit = GetGb18030Tables().pair[(b - FirstLead) * 256 + p[1]]) {
                    *out++ = unit;
                    p += 2;
                    continue;
                }
            }
            // As in DecodeGbk, a byte that starts nothing valid stands alone and the next one is read afresh.
            const char16_t unit = SingleTable[b - 0x80];
            *out++ = unit != 0 ? unit : Replacement;
            ++p;
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::size_t GbkByteOffsetOfUnit(std::string_view gbk, std::size_t units) {
    const auto* begin = reinterpret_cast<const unsigned char*>(gbk.data());
    const auto* p = begin;
    const auto* end = p + gbk.size();
    // Mirrors DecodeGbk: every character, valid or not, is one code unit.
    for (; units > 0 && p < end; --units) {
        const unsigned b = *p;
        if (b >= FirstLead && b <= LastLead && end - p >= 2 && PairTable[(b - FirstLead) * 256 + p[1]] != 0)
            p += 2;
        else
            ++p;
    }
    return static_cast<std::size_t>(p - begin);
}

} // namespace tovalen::text
