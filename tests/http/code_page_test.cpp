/*
 * Tests the code-page conversions. ToUtf16 turns GBK bytes into UTF-16 units, FromUtf16 turns
 * little-endian UTF-16 back into GBK, and DecodePageCharset re-encodes a page into GBK by the
 * charset its meta tag names. Case tables run under SCOPED_TRACE so a failure names its case. The
 * real pages come from the shared pages: the test is skipped when they are absent, or fails when
 * they are required.
 */
#include "http/code_page.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "regex/regex_object.h"
#include "support/pages.h"
#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

using text::Gbk;

std::string Bytes(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A non-empty text gains one zero unit unless withoutTerminator is set, and an empty text gains
// none. Bytes after the first zero are dropped, so "a\0b" gives u"a\0" and "\0b" gives nothing.
TEST(CodePage, ToUtf16) {
    struct Case {
        const char* name;
        std::string text;
        bool withoutTerminator;
        std::u16string expected;
    };
    const Case cases[] = {
        {"ASCII with its terminator", "abc", false, std::u16string(u"abc\0", 4)},
        {"without the terminator", "abc", true, u"abc"},
        {"GBK C4 E3", "\xC4\xE3", false, std::u16string(u"\u4F60\0", 2)},
        {"empty text: no units at all", "", false, u""},
        {"empty text without terminator", "", true, u""},
        {"the text ends at its first zero byte", std::string("a\0b", 3), false, std::u16string(u"a\0", 2)},
        {"a zero byte first is an empty text", std::string("\0b", 2), false, u""},
        {"invalid GBK",
         "\xFF"
         "a",
         true, u"\uFFFDa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUtf16(c.text, c.withoutTerminator), c.expected);
    }
    // As bytes: C4 E3 is 60 4F 00 00.
    EXPECT_EQ(Bytes(ToUtf16("\xC4\xE3")), std::string("\x60\x4F\x00\x00", 4));
}

// Conversion stops at the first zero unit and ignores an odd last byte. A base followed by
// combining marks becomes the precomposed character when GBK has one. A mark with no base, a mark
// after a Chinese character, a mark with no GBK composition, a lone surrogate and any character
// GBK lacks each become '?'.
TEST(CodePage, FromUtf16) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"stops at the first zero unit", std::string("a\0b\0\0\0c\0", 8), "ab"},
        {"odd last byte ignored", std::string("a\0b", 3), "a"},
        {"empty", "", ""},
        {"Chinese", Bytes(u"你好"), "\xC4\xE3\xBA\xC3"},
        {"not in GBK", Bytes(u"\u00E3\U0001F600."), "??."},
        {"lone surrogate", Bytes(u"\xD800x"), "?x"},
        {"e and a combining acute", Bytes(u"e\u0301"), Gbk("é")},
        {"u with diaeresis and macron", Bytes(u"u\u0308\u0304"), Gbk("ǖ")},
        {"kana and voiced mark", Bytes(u"\u304B\u3099"), Gbk("が")},
        {"equals and long solidus overlay", Bytes(u"=\u0338"), Gbk("≠")},
        {"no precomposed form in GBK", Bytes(u"a\u0303"), "a?"},
        {"mark without a base", Bytes(u"\u0301e"), "?e"},
        {"mark after a Chinese character", Bytes(u"你\u0301"), "\xC4\xE3?"},
        {"precomposed stays", Bytes(u"\u00E9"), Gbk("é")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromUtf16(std::string_view(c.bytes)), c.expected);
    }
    // The u16string_view overload also stops at the first zero unit, so 'c' is never read.
    EXPECT_EQ(FromUtf16(std::u16string_view(u"ab\0c", 4)), "ab");
    // GBK text sent through UTF-16 and back must come out byte for byte the same.
    EXPECT_EQ(FromUtf16(ToUtf16(Gbk("—·实时热点"))), Gbk("—·实时热点"));
}

std::string Page(std::string_view meta, std::string_view rest) {
    return "<html><head>" + std::string(meta) + "</head><body>" + std::string(rest) + "</body></html>";
}

// Labels gbk, gb2312 and x-gbk, in either case, keep the body's bytes, even a trailing 0xFF. Under
// gb18030 a four-byte sequence becomes '?'. With no meta tag, an unknown name or a 3000-byte name,
// the page comes back as it came.
TEST(CodePage, DecodePageCharset) {
    const std::string gbkBody = "\xC4\xE3\xA1\xAA\xA1\xA4\x80\xBA\xC3"; // 你—·€好
    const std::string utf8Meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    struct Case {
        const char* name;
        std::string page; // both the page text and the body
        std::string expected;
    };
    const Case cases[] = {
        {"utf-8 comes back as GBK", Page(utf8Meta, "\xE4\xBD\xA0"), Page(utf8Meta, "\xC4\xE3")},
        {"meta in capitals, quoted name", Page("<META CHARSET=\"UTF-8\">", "\xE4\xBD\xA0"),
         Page("<META CHARSET=\"UTF-8\">", "\xC4\xE3")},
        {"gb2312 keeps its bytes", Page("<meta charset=gb2312>", gbkBody + "\xFF"),
         Page("<meta charset=gb2312>", gbkBody + "\xFF")},
        {"gbk keeps its bytes", Page("<meta charset=gbk>", gbkBody), Page("<meta charset=gbk>", gbkBody)},
        {"GBK in capitals is decoded, to the same bytes", Page("<meta charset=GBK>", gbkBody),
         Page("<meta charset=GBK>", gbkBody)},
        {"GB2312 in capitals as well", Page("<meta charset=GB2312>", gbkBody), Page("<meta charset=GB2312>", gbkBody)},
        {"x-gbk as well", Page("<meta charset=x-gbk>", gbkBody), Page("<meta charset=x-gbk>", gbkBody)},
        {"gb18030: GBK characters stay, four-byte ones are not GBK",
         Page("<meta charset=gb18030>", "\xC4\xE3\x81\x30\x81\x30"), Page("<meta charset=gb18030>", "\xC4\xE3?")},
        {"no meta tag", Page("", "\xE4\xBD\xA0"), Page("", "\xE4\xBD\xA0")},
        {"unknown charset: as it came", Page("<meta charset=x-no-such-set>", "\xE4\xBD\xA0"),
         Page("<meta charset=x-no-such-set>", "\xE4\xBD\xA0")},
        {"absurdly long name", Page("<meta charset=" + std::string(3000, 'u') + ">", "\xE4"),
         Page("<meta charset=" + std::string(3000, 'u') + ">", "\xE4")},
        {"not in GBK becomes ?", Page(utf8Meta, "\xC3\xA3\xF0\x9F\x98\x80!"),
         Page(utf8Meta, "?"
                        "?!")},
        {"invalid UTF-8 bytes become ?",
         Page(utf8Meta, "\xFF\xFE"
                        "a\xC3"),
         Page(utf8Meta, "??a?") + ""},
        {"decomposed accent is composed", Page(utf8Meta, "e\xCC\x81"), Page(utf8Meta, Gbk("é"))},
        {"byte-order mark dropped", "\xEF\xBB\xBF" + Page(utf8Meta, "x"), Page(utf8Meta, "x")},
        {"iso-8859-1", Page("<meta charset=iso-8859-1>", "\xE9\xE3"), Page("<meta charset=iso-8859-1>", "\xA8\xA6?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        regex::RegexObject re;
        // The page text and the body are the same string here. They differ only when the body
        // holds a zero byte.
        EXPECT_EQ(DecodePageCharset(c.page, c.page, re), c.expected);
    }
}

TEST(CodePage, DecodePageCharsetReadsOnlyTheFirst1024Bytes) {
    const std::string meta = "<meta charset=utf-8>";
    regex::RegexObject re;
    struct Case {
        std::size_t padding;
        bool inside;
    };
    // The name "utf-8" must lie within the first 1024 bytes; the closing ">" need not.
    const Case cases[] = {{1024 - meta.size() + 1, true}, {1020, false}, {1024, false}, {5000, false}};
    // The meta tag is 20 bytes long. Padding 1005 puts "utf-8" at bytes 1019 to 1023, the last of
    // the first 1024, with '>' at byte 1024. Padding 1020 already pushes the name to byte 1034.
    for (const auto& [padding, inside] : cases) {
        SCOPED_TRACE(padding);
        const std::string page = std::string(padding, ' ') + meta + "\xE4\xBD\xA0";
        EXPECT_EQ(DecodePageCharset(page, page, re), inside ? std::string(padding, ' ') + meta + "\xC4\xE3" : page);
    }
}

// The page text ends at the body's first zero byte; the decoded body ends at its first zero character.
TEST(CodePage, DecodePageCharsetWithZeroBytes) {
    const std::string body = std::string("<meta charset=utf-8>\xE4\xBD\xA0\0rest", 27);
    // The charset is looked up in pageText, which ends at the zero byte. The body still holds the
    // bytes after it, and the result drops them.
    const std::string pageText = body.substr(0, body.find('\0'));
    regex::RegexObject re;
    EXPECT_EQ(DecodePageCharset(pageText, body, re), "<meta charset=utf-8>\xC4\xE3");

    const std::string gbk = std::string("<meta charset=gb2312>\xC4\xE3\0rest", 28);
    // A GBK label keeps the bytes, yet the result still ends at the zero byte.
    EXPECT_EQ(DecodePageCharset(gbk.substr(0, gbk.find('\0')), gbk, re), "<meta charset=gb2312>\xC4\xE3");
}

TEST(CodePage, DecodePageCharsetLargeBody) {
    std::string body = "<meta charset=utf-8>";
    // The body grows to at least 10 MiB (10485760 bytes), with one 0xFF per row, and each 0xFF
    // must turn into exactly one '?'.
    while (body.size() < 10u << 20)
        body += "<td>\xE4\xBD\xA0\xE5\xA5\xBD</td>\r\n\xFF";
    regex::RegexObject re;
    const std::string decoded = DecodePageCharset(body, body, re);
    // The first 40 bytes are the 20-byte meta tag, a converted row of 15 bytes, its '?' and the
    // next "<td>".
    EXPECT_EQ(decoded.substr(0, 40), "<meta charset=utf-8><td>\xC4\xE3\xBA\xC3</td>\r\n?<td>");
    EXPECT_EQ(std::count(decoded.begin(), decoded.end(), '?'), std::count(body.begin(), body.end(), '\xFF'));

    // Characters across the 64 KiB slices that the body is decoded in.
    for (const std::size_t at : {65534u, 65535u, 65536u}) {
        SCOPED_TRACE(at);
        const std::string meta = "<meta charset=utf-8>";
        // The 'a' filler makes the first three-byte character start at byte `at`. At 65534 and
        // 65535 it spans byte 65536; at 65536 it begins exactly there.
        const std::string straddling = meta + std::string(at - meta.size(), 'a') + "\xE4\xBD\xA0\xE5\xA5\xBD";
        EXPECT_EQ(DecodePageCharset(straddling, straddling, re),
                  meta + std::string(at - meta.size(), 'a') + "\xC4\xE3\xBA\xC3");
    }
}

// The utf-8 page must come back as GBK holding its title, and both GBK-labelled pages must be
// returned unchanged.
TEST(CodePage, RealPages) {
    const std::string films = testsupport::ReadSharedPage("buzz-b26-films-utf8.html").value_or("");
    const std::string category = testsupport::ReadSharedPage("category-c1-films-utf8.html").value_or("");
    const std::string realtime = testsupport::ReadSharedPage("buzz-b1-realtime.html").value_or("");
    if (films.empty() || category.empty() || realtime.empty()) {
        if (testsupport::SharedPagesRequired())
            FAIL() << "shared pages missing from " << TOVALEN_SHARED_PAGES;
        GTEST_SKIP() << "shared pages not available";
    }
    regex::RegexObject re;
    const std::string decoded = DecodePageCharset(films, films, re);
    EXPECT_NE(decoded.find(Gbk("今日电影排行榜--百度搜索风云榜")), std::string::npos);
    EXPECT_NE(decoded.find(Gbk("微微一笑很倾城")), std::string::npos);
    // UTF-8 bytes under a gb2312 label, and a real GBK page: both stay as they came.
    EXPECT_EQ(DecodePageCharset(category, category, re), category);
    EXPECT_EQ(DecodePageCharset(realtime, realtime, re), realtime);
}

} // namespace
} // namespace tovalen::http
