#pragma once
// Conversions between GBK text and UTF-16, and the page's own charset declaration.

#include <string>
#include <string_view>

namespace tovalen::regex {
class RegexObject;
}

namespace tovalen::http {

/// The GBK text (up to its first zero byte) as UTF-16 code units followed by one zero unit, or without it
/// when `withoutTerminator`; an empty text gives no units at all. Bytes that are not GBK become U+FFFD.
std::u16string ToUtf16(std::string_view text, bool withoutTerminator = false);

/// UTF-16LE bytes (an odd last byte ignored) up to the first zero code unit, as GBK. A base character
/// followed by a combining mark becomes the precomposed character where GBK has one; anything else that
/// GBK cannot hold becomes "?".
std::string FromUtf16(std::string_view utf16leBytes);

/// The same for code units.
std::string FromUtf16(std::u16string_view utf16);

/// The charset stage of a request: when the first 1024 bytes of `pageText` declare a charset in a meta tag
/// other than "gbk" or "gb2312" (exact case), the whole `body` is decoded from that charset and returned as
/// GBK, up to its first zero character; otherwise, and for a charset the system does not know, `pageText`
/// as it came. `re` runs the meta pattern.
std::string DecodePageCharset(std::string_view pageText, std::string_view body, regex::RegexObject& re);

} // namespace tovalen::http
