#pragma once
// One field of a tab- or comma-separated line, written so that nothing in it is lost: shared by every
// program output that prints rows.

#include <string>
#include <string_view>

namespace tovalen::text {

/// Appends `text` as one TSV field: a backslash, TAB, LF or CR becomes \\ \t \n \r.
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
