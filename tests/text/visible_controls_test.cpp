#include "text/visible_controls.h"

#include <gtest/gtest.h>

#include <string>

#include "text/delimited_fields.h"

namespace {

using tovalen::text::AppendTsvField;
using tovalen::text::VisibleControls;

TEST(VisibleControls, EscapesEveryControlAndNothingElse) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"404 Not\x1b[2J\rFound", "404 Not\\x1b[2J\\x0dFound"},
        {"实时\n热点", "实时\\x0a热点"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tdel\x7f", "tab\\x09del\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},                               // CSI, a C1 control
        {"\xc2\x80\xc2\x9f", "\\u0080\\u009f"},       // the ends of the C1 range
        {"\xc2\xa0不换行 é 😂", "\xc2\xa0不换行 é 😂"}, // U+00A0 and the rest stay
        {"\xc2", "\xc2"},                             // invalid UTF-8 is left as it is
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(VisibleControls(c.in), c.out);
    }
}

TEST(VisibleControls, TsvFieldEscapesTheControlsItDoesNotName) {
    std::string out;
    AppendTsvField(out, "a\\b\tc\nd\re\x01\x1b[1m\x7f");
    EXPECT_EQ(out, "a\\\\b\\tc\\nd\\re\\x01\\x1b[1m\\x7f");
}

} // namespace
