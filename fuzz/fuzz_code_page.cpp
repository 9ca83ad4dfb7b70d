// The GBK <-> UTF-16 conversions: lossless with escapes for any bytes, round trips for valid GBK, and
// well-formed output for any code units.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "http/code_page.h"
#include "text/gbk_codec.h"

namespace {

using namespace tovalen;
using text::InvalidGbk;

// Valid GBK built from the bytes: ASCII stays, every other byte pair is turned into a lead and a trail byte
// and kept when the codec knows the character. Stops at the first zero byte, as texts do.
std::string ValidGbk(std::string_view bytes) {
    std::string gbk;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if (b == 0)
            break;
        if (b < 0x80) {
            gbk.push_back(static_cast<char>(b));
            continue;
        }
        if (k + 1 >= bytes.size())
            break;
        const auto lead = static_cast<char>(0x81 + b % 0x7E);
        auto trail = static_cast<unsigned char>(0x40 + static_cast<unsigned char>(bytes[++k]) % 0xBF);
        if (trail == 0x7F)
            trail = 0x80;
        const std::string pair{lead, static_cast<char>(trail)};
        const std::u16string unit = text::DecodeGbk(pair);
        if (unit.size() == 1 && unit[0] != 0xFFFD)
            gbk += pair;
    }
    return gbk;
}

std::string LittleEndianBytes(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Whether every byte of `gbk` belongs to a character the codec reads as valid (no escaped byte).
bool AllValid(std::string_view gbk) {
    const std::u16string units = text::DecodeGbk(gbk, InvalidGbk::Escape);
    return std::none_of(units.begin(), units.end(), [](char16_t u) { return u >= 0xF780 && u <= 0xF7FF; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Any bytes, zero bytes included, come back exactly through the escapes.
    const std::u16string escaped = text::DecodeGbk(bytes, InvalidGbk::Escape);
    TOVALEN_FUZZ_CHECK(escaped.size() <= bytes.size());
    TOVALEN_FUZZ_CHECK(text::EncodeGbk(escaped, InvalidGbk::Escape) == bytes);
    TOVALEN_FUZZ_CHECK(text::GbkByteOffsetOfUnit(bytes, escaped.size()) == bytes.size());
    // The byte offset of a code unit cuts the bytes where that unit's character begins.
    const std::size_t unit = size > 0 ? data[0] % (escaped.size() + 1) : 0;
    const std::size_t offset = text::GbkByteOffsetOfUnit(bytes, unit);
    TOVALEN_FUZZ_CHECK(text::DecodeGbk(bytes.substr(0, offset), InvalidGbk::Escape) == escaped.substr(0, unit));
    // Replacing instead of escaping changes the invalid bytes only.
    TOVALEN_FUZZ_CHECK(text::DecodeGbk(bytes).size() == escaped.size());

    // Valid GBK: ToUtf16 and FromUtf16 undo each other, through code units and through their bytes.
    const std::string gbk = ValidGbk(bytes);
    const std::u16string units = http::ToUtf16(gbk);
    TOVALEN_FUZZ_CHECK(units.empty() == gbk.empty());
    if (!units.empty()) {
        TOVALEN_FUZZ_CHECK(units.back() == u'\0' && units.find(u'\0') == units.size() - 1);
        TOVALEN_FUZZ_CHECK(http::ToUtf16(gbk, true) == units.substr(0, units.size() - 1));
    }
    TOVALEN_FUZZ_CHECK(http::FromUtf16(units) == gbk);
    TOVALEN_FUZZ_CHECK(http::FromUtf16(LittleEndianBytes(units)) == gbk);

    // Any bytes: ToUtf16 stops at the first zero byte; any code units give valid GBK without zero bytes.
    const std::u16string anyUnits = http::ToUtf16(bytes);
    TOVALEN_FUZZ_CHECK(anyUnits.empty() == (bytes.empty() || bytes.front() == '\0'));
    TOVALEN_FUZZ_CHECK(std::count(anyUnits.begin(), anyUnits.end(), u'\0') == (anyUnits.empty() ? 0 : 1));
    const std::string fromBytes = http::FromUtf16(bytes);
    TOVALEN_FUZZ_CHECK(fromBytes.find('\0') == std::string::npos);
    TOVALEN_FUZZ_CHECK(AllValid(fromBytes));
    std::u16string asUnits;
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
        asUnits.push_back(static_cast<char16_t>(data[k] | data[k + 1] << 8));
    TOVALEN_FUZZ_CHECK(http::FromUtf16(asUnits) == fromBytes);
    return 0;
}
