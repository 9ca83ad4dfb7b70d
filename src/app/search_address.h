#pragma once
// The addresses of a web search and a microblog search for a keyword.

#include <string_view>

#include <QUrl>

class QString;

namespace tovalen::app {

/// The host of Baidu's web search.
inline constexpr std::string_view WebSearchHost = "www.baidu.com";
/// The host of Weibo's search.
inline constexpr std::string_view MicroblogSearchHost = "s.weibo.com";

/// "https://" + WebSearchHost + "/s?wd=" + the keyword as UTF-8, percent-encoded as a query value.
QUrl WebSearchAddress(const QString& keyword);

/// "http://" + MicroblogSearchHost + "/weibo/" + the keyword as UTF-8, percent-encoded as one path segment.
QUrl MicroblogSearchAddress(const QString& keyword);

} // namespace tovalen::app
