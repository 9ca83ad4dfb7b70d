#pragma once
// One field of a tab- or comma-separated line, written so that nothing in it is lost: shared by every
// program output that prints rows.

#include <string>
#include <string_view>

#include "text/visible_controls.h"

namespace tovalen::text {

/// Appends `text` as one TSV field: a backslash, TAB, LF or CR becomes \\ \t \n \r, and any other C0 control or
/// DEL \xHH (ESC is \x1b), so that a field never acts on a terminal.
inline void AppendTsvField(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                AppendHexEscape(out, static_cast<unsigned char>(c));
            else
                out += c;
        }
    }
}

/// Appends `text` as one RFC 4180 CSV field, quoted only when it holds a comma, quote, CR or LF.
inline void AppendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace tovalen::text
