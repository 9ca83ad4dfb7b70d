#include "text/gbk_codec.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <iconv.h>

#include <gtest/gtest.h>

namespace tovalen::text {
namespace {

TEST(GbkCodec, DecodesTheConvertersMapping) {
    struct Case {
        const char* name;
        std::string gbk;
        std::u16string replace;
        std::u16string escape;
    };
    const Case cases[] = {
        {"ASCII", "abc\r\n", u"abc\r\n", u"abc\r\n"},
        {"zero bytes are characters", std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two characters", "\xC4\xE3\xBA\xC3", u"你好", u"你好"},
        {"CP936, not GB2312: A1 AA is the em dash", "\xA1\xAA\xA1\xA4", u"\u2014\u00B7", u"\u2014\u00B7"},
        {"the converter maps 80 to the euro sign", "\x80", u"\u20AC", u"\u20AC"},
        {"FF is never GBK", "\xFF", u"\uFFFD", u"\uF7FF"},
        {"lone lead byte at the end", "a\xC4", u"a\uFFFD", u"a\uF7C4"},
        // A lead byte with a trail that forms no character stands alone, and the next byte is read afresh.
        {"lead byte before ASCII", "\xC4\"x", u"\uFFFD\"x", u"\uF7C4\"x"},
        {"lead byte before a line feed", "\x81\n", u"\uFFFD\n", u"\uF781\n"},
        {"lead byte before a valid pair", "\xFF\xC4\xE3", u"\uFFFD你", u"\uF7FF你"},
        {"trail 7F is invalid", "\x81\x7F", u"\uFFFD\x7F", u"\uF781\x7F"},
        {"valid pair with an ASCII trail", "\x81\x40", u"\u4E02", u"\u4E02"},
        {"empty", "", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeGbk(c.gbk), c.replace);
        EXPECT_EQ(DecodeGbk(c.gbk, InvalidGbk::Escape), c.escape);
        // Into memory of the caller's: as many units as it says, the rest untouched.
        std::u16string into(c.gbk.size() + 1, u'#');
        into.resize(DecodeGbkInto(c.gbk, into.data(), InvalidGbk::Escape) + 1);
        EXPECT_EQ(into, c.escape + u"#");
        EXPECT_EQ(EncodeGbk(c.escape, InvalidGbk::Escape), c.gbk); // Escape is lossless
    }
}

TEST(GbkCodec, Encodes) {
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string replace;
        std::string escape;
    };
    const Case cases[] = {
        {"ASCII and Chinese", u"a你好", "a\xC4\xE3\xBA\xC3", "a\xC4\xE3\xBA\xC3"},
        {"euro sign is one byte", u"\u20AC", "\x80", "\x80"},
        {"not in GBK", u"\u00E3x", "?x", "?x"},
        {"character outside the BMP is one ?", u"\U0001F600x", "?x", "?x"},
        {"lone high surrogate", u"\xD83Dx", "?x", "?x"},
        {"lone low surrogate", u"\xDE00x", "?x", "?x"},
        {"escaped byte only with Escape", u"\uF7C4", "?", "\xC4"},
        {"escapes of ASCII bytes do not exist", u"\uF741", "?", "?"},
        {"replacement character", u"\uFFFD", "?", "?"},
        {"zero unit", std::u16string(u"a\0", 2), std::string("a\0", 2), std::string("a\0", 2)},
        // Long ASCII runs are narrowed 16 units at a time; whatever follows must still be seen.
        {"ASCII run, then a unit above 0x7FFF", std::u16string(20, u'a') + u"\u9F99" + std::u16string(17, u'b'),
         std::string(20, 'a') + "\xC1\xFA" + std::string(17, 'b'),
         std::string(20, 'a') + "\xC1\xFA" + std::string(17, 'b')},
        {"ASCII run, then an escape", std::u16string(15, u'a') + u"\uF7C4" + std::u16string(16, u'b'),
         std::string(15, 'a') + "?" + std::string(16, 'b'), std::string(15, 'a') + "\xC4" + std::string(16, 'b')},
        {"ASCII run, then U+0080", std::u16string(16, u'a') + u"\u0080" + std::u16string(15, u'b'),
         std::string(16, 'a') + "?" + std::string(15, 'b'), std::string(16, 'a') + "?" + std::string(15, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeGbk(c.utf16), c.replace);
        EXPECT_EQ(EncodeGbk(c.utf16, InvalidGbk::Escape), c.escape);
    }
}

// Every double-byte character that the converter knows decodes to one BMP code unit and encodes back to
// the same two bytes; every other pair decodes byte by byte.
TEST(GbkCodec, EveryDoubleByteCharacterRoundTrips) {
    int characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string decoded = DecodeGbk(pair, InvalidGbk::Escape);
            ASSERT_FALSE(decoded.empty());
            if (decoded.size() == 1) {
                ++characters;
                ASSERT_FALSE(decoded[0] >= 0xD800 && decoded[0] <= 0xDFFF);
                ASSERT_FALSE(decoded[0] >= 0xF780 && decoded[0] <= 0xF7FF) << "collides with the escapes";
                ASSERT_EQ(EncodeGbk(decoded), pair) << std::hex << lead << " " << trail;
            } else {
                ASSERT_EQ(decoded.size(), 2u);
                ASSERT_EQ(decoded[0], 0xF700 + lead);
            }
            ASSERT_EQ(EncodeGbk(decoded, InvalidGbk::Escape), pair);
        }
    EXPECT_EQ(characters, 21791); // GBK's 21886 minus the user-defined and unassigned ones
}

// The codec's tables were read out of the converter when the program was built; here every code is put to
// the converter on its own, in both directions, and must give the same answer.
TEST(GbkCodec, AgreesWithTheConverterOnEveryCode) {
    iconv_t toUtf16 = iconv_open("UTF-16LE", "CP936");
    iconv_t fromUtf16 = iconv_open("CP936", "UTF-16LE");
    ASSERT_NE(toUtf16, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(fromUtf16, reinterpret_cast<iconv_t>(-1));
    const auto convert = [](iconv_t cd, std::string input) -> std::optional<std::string> {
        char out[16];
        char* in = input.data();
        char* outPtr = out;
        std::size_t inLeft = input.size();
        std::size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return std::nullopt;
        return std::string(out, sizeof out - outLeft);
    };
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
        for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::optional<std::string> reference = convert(toUtf16, pair);
            const std::u16string decoded = DecodeGbk(pair, InvalidGbk::Escape);
            // One character of two bytes, or the bytes one by one (the lead byte alone, the trail afresh).
            if (reference && reference->size() == 2 && lead >= 0x81 && lead <= 0xFE) {
                ASSERT_EQ(decoded.size(), 1u) << std::hex << lead << " " << trail;
                ASSERT_EQ(decoded[0], static_cast<char16_t>(static_cast<unsigned char>((*reference)[0]) |
                                                            static_cast<unsigned char>((*reference)[1]) << 8))
                    << std::hex << lead << " " << trail;
            } else {
                ASSERT_EQ(decoded, DecodeGbk(pair.substr(0, 1), InvalidGbk::Escape) +
                                       DecodeGbk(pair.substr(1), InvalidGbk::Escape))
                    << std::hex << lead << " " << trail;
            }
        }
    for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        const std::string input = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        const std::optional<std::string> reference = convert(fromUtf16, input);
        const std::string encoded = EncodeGbk(std::u16string(1, static_cast<char16_t>(unit)));
        if (reference && !reference->empty() && static_cast<unsigned char>((*reference)[0]) >= 0x80 &&
            reference->size() <= 2)
            ASSERT_EQ(encoded, *reference) << std::hex << unit;
        else
            ASSERT_EQ(encoded, "?") << std::hex << unit;
    }
    iconv_close(toUtf16);
    iconv_close(fromUtf16);
}

// Random bytes: decoding with Escape and encoding again gives the input; byte offsets of code units agree
// with the length of the encoded prefix.
TEST(GbkCodec, RandomBytesRoundTripWithEscape) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string gbk(static_cast<std::size_t>(byte(random)) * 4, '\0');
        for (char& c : gbk)
            c = static_cast<char>(round % 2 ? byte(random) : 0x80 | byte(random)); // half mostly non-ASCII
        const std::u16string decoded = DecodeGbk(gbk, InvalidGbk::Escape);
        // Never a surrogate: the regex engine relies on decoded text being valid UTF-16 without checking it.
        const auto isSurrogate = [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; };
        const std::u16string replaced = DecodeGbk(gbk);
        ASSERT_TRUE(std::none_of(decoded.begin(), decoded.end(), isSurrogate));
        ASSERT_TRUE(std::none_of(replaced.begin(), replaced.end(), isSurrogate));
        ASSERT_EQ(EncodeGbk(decoded, InvalidGbk::Escape), gbk);
        for (std::size_t unit = 0; unit <= decoded.size(); unit += 7)
            ASSERT_EQ(GbkByteOffsetOfUnit(gbk, unit), EncodeGbk(decoded.substr(0, unit), InvalidGbk::Escape).size());
        ASSERT_EQ(GbkByteOffsetOfUnit(gbk, decoded.size() + 5), gbk.size());
    }
}

TEST(GbkCodec, ByteOffsetOfUnit) {
    const std::string gbk = "a\xC4\xE3"
                            "b\xFF\xBA\xC3";
    const std::size_t expected[] = {0, 1, 3, 4, 5, 7, 7};
    for (std::size_t unit = 0; unit < std::size(expected); ++unit) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(GbkByteOffsetOfUnit(gbk, unit), expected[unit]);
    }
    EXPECT_EQ(GbkByteOffsetOfUnit("", 3), 0u);
}

TEST(GbkCodec, LargeInputsDecodeCompletely) {
    std::string page;
    while (page.size() < 10u << 20)
        page += "<td class=\"keyword\">\xC4\xE3\xBA\xC3</td>\r\n\xFF";
    const std::u16string decoded = DecodeGbk(page, InvalidGbk::Escape);
    EXPECT_EQ(EncodeGbk(decoded, InvalidGbk::Escape), page);
}

// Text from outside GBK is carried as GB18030: GBK bytes wherever GBK holds the character, GB18030's own code
// (two bytes, or four) for the rest.
TEST(Gb18030Codec, EncodesAndDecodes) {
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string bytes;
    };
    const Case cases[] = {
        {"ASCII and Chinese keep their GBK bytes", u"a你好", "a\xC4\xE3\xBA\xC3"},
        {"the euro sign keeps its CP936 byte", u"\u20AC", "\x80"},
        {"the em dash keeps A1 AA", u"\u2014", "\xA1\xAA"},
        {"an emoji is four bytes", u"\U0001F600", "\x94\x39\xFC\x36"},
        {"the last code point", u"\U0010FFFF", "\xE3\x32\x9A\x35"},
        {"a rare CJK character of the BMP (extension A)", u"\u3400", "\x81\x39\xEE\x39"},
        {"a rare CJK character outside the BMP (extension B)", u"\U00020000", "\x95\x32\x82\x36"},
        {"a Latin letter that GBK lacks", u"\u00E3", "\x81\x30\x8A\x30"},
        {"a two-byte code that CP936 leaves unassigned", u"\u9FB4", "\xFE\x59"},
        {"mixed", u"A\U0001F525B",
         "A\x94\x39\xE6\x37"
         "B"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeGb18030(c.utf16), c.bytes);
        EXPECT_EQ(DecodeGb18030(c.bytes), c.utf16);
    }
    EXPECT_EQ(EncodeGb18030(u"\xD83Dx"), "?x"); // a lone surrogate
}

TEST(Gb18030Codec, DecodesBadCodesByteByByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"four-byte code cut short", "\x94\x39\xFC", u"\uFFFD9\uFFFD"},
        {"four-byte code past U+10FFFF", "\xE3\x32\x9A\x36", u"\uFFFD2\uFFFD6"},
        {"four-byte code between BMP and supplementary", "\x85\x30\x81\x30", u"\uFFFD0\uFFFD0"},
        {"lead byte before a digit and ASCII", "\x81\x30x", u"\uFFFD0x"},
        {"FF", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeGb18030(c.bytes), c.utf16);
    }
}

// GBK text decodes as it always did: every pair that CP936 knows means the same character.
TEST(Gb18030Codec, IsGbkWhereGbkHoldsTheCharacter) {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string gbk = DecodeGbk(pair);
            if (gbk.size() == 1) {
                ASSERT_EQ(DecodeGb18030(pair), gbk) << std::hex << lead << " " << trail;
            }
        }
}

// Every character of the BMP, and a sweep of the planes above it, comes back unchanged, but for a handful of
// private-use characters that GB18030 no longer codes.
TEST(Gb18030Codec, EveryCharacterRoundTrips) {
    int lost = 0;
    for (std::uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const std::u16string unit(1, static_cast<char16_t>(cp));
        const std::string bytes = EncodeGb18030(unit);
        if (bytes == "?") {
            ++lost;
            ASSERT_TRUE(cp >= 0xE000 && cp <= 0xF8FF) << std::hex << cp;
            continue;
        }
        ASSERT_EQ(DecodeGb18030(bytes), unit) << std::hex << cp;
    }
    EXPECT_LE(lost, 30);
    for (std::uint32_t cp = 0x10000; cp <= 0x10FFFF; cp += 0x101) {
        const std::u16string pair = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                                     static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
        const std::string bytes = EncodeGb18030(pair);
        ASSERT_EQ(bytes.size(), 4u);
        ASSERT_EQ(DecodeGb18030(bytes), pair) << std::hex << cp;
    }
}

} // namespace
} // namespace tovalen::text
