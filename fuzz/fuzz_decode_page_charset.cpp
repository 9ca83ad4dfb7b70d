// DecodePageCharset on random bodies behind a meta tag that declares one of many charsets, or a name
// taken from the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "http/code_page.h"
#include "regex/regex_object.h"
#include "text/gbk_codec.h"

namespace {

using namespace tovalen;

struct Declaration {
    std::string_view charset;
    bool asciiCompatible; // an ASCII text decodes to itself
};

// Every name ends in a double quote, so the bytes behind the tag never lengthen it.
constexpr Declaration Declarations[] = {
    {"gbk", true},          {"gb2312", true},  {"GBK", true},        {"GB2312", true},  {"utf-8", true},
    {"UTF-8", true},        {"big5", true},    {"shift_jis", false}, {"euc-kr", true},  {"iso-8859-1", true},
    {"windows-1252", true}, {"koi8-r", true},  {"gb18030", true},    {"utf-16", false}, {"utf-16le", false},
    {"utf-16be", false},    {"utf-32", false}, {"ucs-2", false},     {"utf-7", false},  {"iso-2022-jp", false},
    {"x-unknown", true},    {"cp936", true},   {"-", true},          {"__", true},
};

// A meta tag for `charset` in one of the forms pages use.
std::string MetaTag(std::string_view charset, unsigned form) {
    switch (form % 3) {
    case 0:
        return "<meta charset=\"" + std::string(charset) + "\">";
    case 1:
        return "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + std::string(charset) + "\">";
    default:
        return "<META HTTP-EQUIV=Content-Type CONTENT=text/html;charset=" + std::string(charset) + " >";
    }
}

bool IsWordOrHyphen(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovalen::fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::uint8_t form = input.Byte();
    const std::string_view ownName = input.Text();
    constexpr std::size_t Count = std::size(Declarations);

    std::string body;
    std::string_view declared;
    bool asciiCompatible = false;
    if (choice < Count * 8) {
        declared = Declarations[choice % Count].charset;
        asciiCompatible = Declarations[choice % Count].asciiCompatible;
        body = MetaTag(declared, form);
    } else if (choice < 250) {
        body = MetaTag(ownName, form);
        // The meta pattern takes the name up to the first byte that cannot be part of it.
        declared =
            ownName.substr(0, static_cast<std::size_t>(
                                  std::find_if_not(ownName.begin(), ownName.end(), IsWordOrHyphen) - ownName.begin()));
    } // else: no tag of our own; the body alone decides
    // Only a tag that ends within the searched bytes declares its whole name.
    if (body.size() > 1024 || body.find('\0') != std::string::npos)
        declared = {};
    body += input.Rest();
    const std::string_view pageText = std::string_view(body).substr(0, body.find('\0'));

    regex::RegexObject re;
    const std::string result = http::DecodePageCharset(pageText, body, re);

    // The text ends at its first zero, decoded or not.
    TOVALEN_FUZZ_CHECK(result.find('\0') == std::string::npos);
    // The tag stands first, so its name is the one the page declares.
    if (declared == "gbk" || declared == "gb2312" || declared == "x-unknown")
        TOVALEN_FUZZ_CHECK(result == pageText);
    const bool ascii =
        std::all_of(body.begin(), body.end(), [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
    if (asciiCompatible && ascii)
        TOVALEN_FUZZ_CHECK(result == pageText);
    if (result != pageText) {
        // Whatever was decoded comes back as GBK that the codec reads without a single invalid byte.
        const std::u16string units = text::DecodeGbk(result, text::InvalidGbk::Escape);
        TOVALEN_FUZZ_CHECK(
            std::none_of(units.begin(), units.end(), [](char16_t u) { return u >= 0xF780 && u <= 0xF7FF; }));
    }
    return 0;
}
