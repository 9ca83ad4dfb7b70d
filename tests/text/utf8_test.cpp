/*
 * Tests conversion from UTF-8 to UTF-16 and back. Valid text of one to four bytes per character,
 * up to U+10FFFF, keeps its zero bytes and round-trips exactly. Each malformed UTF-8 byte becomes
 * one replacement unit: U+FFFD by default, or a unit the caller gives. Lone surrogates going to
 * UTF-8 become EF BF BD.
 */
#include "text/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace tovalen::text {
namespace {

TEST(Utf8, DecodesAndEncodes) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ASCII", "abc", u"abc"},
        {"two, three and four bytes", "\xC3\xA3\xE4\xBD\xA0\xF0\x9F\x98\x80", u"\u00E3你\U0001F600"},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    }
}

// Each byte that starts nothing valid is one replacement, and the next byte is read afresh.
TEST(Utf8, BadBytesBecomeOneReplacementEach) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // Traced example: E4 starts a three-byte sequence and BD continues it, but "a" cuts it short.
    // So E4 and BD each give one U+FFFD, and "a" is then read as itself.
    const Case cases[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"sequence cut short by ASCII",
         "\xE4\xBD"
         "a",
         u"\uFFFD\uFFFDa"},
        {"sequence cut short at the end", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"FF", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
    }
    // The second argument replaces U+FFFD as the unit put in for each bad byte.
    EXPECT_EQ(Utf16FromUtf8("\xFF", u'?'), u"?");
    EXPECT_EQ(Utf8FromUtf16(u"\xD800x\xDC00"), "\xEF\xBF\xBDx\xEF\xBF\xBD"); // lone surrogates
}

} // namespace
} // namespace tovalen::text
