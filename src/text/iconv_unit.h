#pragma once
// One character through an iconv converter to UTF-16LE: what the build-time table generator and the GB18030
// tables read out of the C library.

#include <cstddef>

#include <iconv.h>

namespace tovalen::text {

/// The one code unit that `size` bytes decode to through `cd` (to UTF-16LE), or 0 when they are not exactly
/// one BMP character.
inline char16_t DecodeOne(iconv_t cd, const unsigned char* bytes, std::size_t size) {
    unsigned char out[8];
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = size;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 2)
        return 0;
    const auto unit = static_cast<char16_t>(out[0] | out[1] << 8);
    return unit >= 0xD800 && unit <= 0xDFFF ? 0 : unit;
}

} // namespace tovalen::text
