#include "app/search_address.h"

#include <QByteArray>
#include <QString>

namespace tovalen::app {

namespace {

// Everything but the unreserved characters (letters, digits, "-", ".", "_", "~") is encoded, so "&",
// "#", "?", "+", "/" and spaces stay inside the keyword instead of changing the address around it.
QByteArray Encoded(const QString& keyword) {
    return QUrl::toPercentEncoding(keyword);
}

QByteArray Ascii(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QUrl WebSearchAddress(const QString& keyword) {
    return QUrl::fromEncoded("https://" + Ascii(WebSearchHost) + "/s?wd=" + Encoded(keyword), QUrl::StrictMode);
}

QUrl MicroblogSearchAddress(const QString& keyword) {
    return QUrl::fromEncoded("http://" + Ascii(MicroblogSearchHost) + "/weibo/" + Encoded(keyword), QUrl::StrictMode);
}

} // namespace tovalen::app
