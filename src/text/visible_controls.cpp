/*
 * Makes control characters in UTF-8 text visible by writing them as escapes, going byte by byte
 * and looking ahead one byte only for the two-byte C1 controls. AppendHexEscape writes the \xHH
 * form that the C0 controls and DEL get.
 */
#include "text/visible_controls.h"

namespace tovalen::text {

void AppendHexEscape(std::string& out, unsigned char c) {
    static constexpr char Digits[] = "0123456789abcdef";
    out += "\\x";
    out += Digits[c >> 4];
    out += Digits[c & 0x0f];
}

std::string VisibleControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // C0 controls and DEL: ESC, byte 0x1B, becomes "\x1b".
        if (c < 0x20 || c == 0x7f) {
            AppendHexEscape(out, c);
        } else if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9f) {
            // U+0080 to U+009F, the C1 controls (CSI among them), encoded as C2 80 to C2 9F.
            static constexpr char Digits[] = "0123456789abcdef";
            const auto second = static_cast<unsigned char>(utf8[++i]);
            out += "\\u00";
            out += Digits[second >> 4];
            out += Digits[second & 0x0f];
        } else {
            // Every other byte, invalid UTF-8 included, is copied unchanged.
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace tovalen::text
