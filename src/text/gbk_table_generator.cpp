// Writes the GBK tables of gbk_codec.cpp, read out of the C library's CP936 converter, as C++ arrays: the
// program then carries them in its read-only data instead of building them through iconv when it starts.
//
//     gbk_table_generator <output file>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <iconv.h>

#include "iconv_unit.h"

namespace {

using tovalen::text::DecodeOne;

// The lead byte range gives the rows of PairTable, 0xFE - 0x81 + 1 = 126 rows of 256 trails, and
// bounds the first byte EncodeOne accepts as a double-byte code.
constexpr unsigned FirstLead = 0x81;
constexpr unsigned LastLead = 0xFE;

// 0: unmappable; below 0x100: one byte; else lead << 8 | trail. ASCII stays ASCII; anything longer is not GBK.
std::uint16_t EncodeOne(iconv_t cd, char16_t unit) {
    // The converter reads UTF-16LE, so the low byte goes first: U+4E2D becomes {0x2D, 0x4E}.
    unsigned char in[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
    unsigned char out[8];
    char* inPtr = reinterpret_cast<char*>(in);
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 2;
    std::size_t outLeft = sizeof out;
    // The call with null input resets the converter's state, so the previous character leaves
    // nothing behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        return 0;
    const std::size_t written = sizeof out - outLeft;
    // A single byte below 0x80 from a unit of 0x80 or above is not taken as a GBK code and falls
    // through to 0.
    if (written == 1 && out[0] >= 0x80)
        return out[0];
    if (written == 2 && out[0] >= FirstLead && out[0] <= LastLead)
        return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    return 0;
}

// Writes each value in hex, sixteen to a line, with a comma after every one.
void WriteArray(std::FILE* file, const char* declaration, const std::vector<unsigned>& values) {
    std::fprintf(file, "%s = {", declaration);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::fprintf(file, "%s0x%X,", i % 16 == 0 ? "\n" : "", values[i]);
    std::fprintf(file, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gbk_table_generator <output file>\n");
        return 2;
    }
    iconv_t toUtf16 = iconv_open("UTF-16LE", "CP936");
    iconv_t fromUtf16 = iconv_open("CP936", "UTF-16LE");
    if (toUtf16 == reinterpret_cast<iconv_t>(-1) || fromUtf16 == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "gbk_table_generator: the C library has no CP936 converter\n");
        return 1;
    }
    std::vector<unsigned> single;
    // Entry b - 0x80 holds the code unit of byte b alone, or 0 when that byte is not a character
    // by itself.
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const unsigned char in[1] = {static_cast<unsigned char>(b)};
        single.push_back(DecodeOne(toUtf16, in, 1));
    }
    std::vector<unsigned> pair;
    // Lead-major order: entry (lead - 0x81) * 256 + trail, all 256 trails included, and 0 for each
    // pair the converter does not turn into one BMP character.
    for (unsigned lead = FirstLead; lead <= LastLead; ++lead)
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            pair.push_back(DecodeOne(toUtf16, in, 2));
        }
    std::vector<unsigned> encode(0x10000, 0);
    // Units below 0x80 stay 0, and surrogates are skipped because one alone is not a character.
    for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit)
        if (unit < 0xD800 || unit > 0xDFFF)
            encode[unit] = EncodeOne(fromUtf16, static_cast<char16_t>(unit));
    iconv_close(toUtf16);
    iconv_close(fromUtf16);

    std::FILE* file = std::fopen(argv[1], "w");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(file,
                 "// Made by gbk_table_generator from the C library's CP936 converter when the program was built.\n\n");
    WriteArray(file, "constexpr char16_t SingleTable[128]", single);
    WriteArray(file, "constexpr char16_t PairTable[(LastLead - FirstLead + 1) * 256]", pair);
    WriteArray(file, "constexpr std::uint16_t EncodeTable[65536]", encode);
    // The result of fclose is checked too, so a write error that appears only when closing still
    // gives exit status 1.
    return std::fclose(file) == 0 ? 0 : 1;
}
