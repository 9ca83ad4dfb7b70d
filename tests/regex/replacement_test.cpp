// Matches replaced the way ECMAScript's replace does, over GBK text.

#include <string>

#include <gtest/gtest.h>

#include "regex/regex_object.h"
#include "text/gbk_text.h"

namespace tovalen::regex {
namespace {

using text::Gbk;

// Each case builds a fresh object and compares Replace's output with the ECMAScript result, for
// example "$10" with one group reads as group 1 then a literal "0", giving "a0".
TEST(Replacement, EcmaScriptSubstitution) {
    const std::string ni = Gbk("你");
    struct Case {
        const char* name;
        std::string pattern;
        std::string subject;
        bool global;
        std::string replacement;
        std::string expected;
    };
    // In "empty matches", "a*" over "bab" matches empty at 0, "a" at 1, empty at 2 and empty at 3,
    // so four dashes surround the two kept "b"s.
    const Case cases[] = {
        {"groups", "(\\w)=(\\w)", "a=1;b=2", true, "$2=$1", "1=a;2=b"},
        {"not global", "(\\w)=(\\w)", "a=1;b=2", false, "$2=$1", "1=a;b=2"},
        {"whole match, dollar, before, after", "b", "abc", true, "[$&|$$|$`|$']", "a[b|$|a|c]c"},
        {"missing group stays literal", "(a)", "a", true, "$2$0$", "$2$0$"},
        {"two digits only when that group exists", "(a)", "a", true, "$10", "a0"},
        {"unset group is empty", "(a)|(b)", "b", true, "<$1>", "<>"},
        {"Chinese and invalid bytes survive", "x", ni + "x\xFF", true, Gbk("好"), ni + Gbk("好") + "\xFF"},
        {"no match: the subject as it was", "q", ni + "a", true, "z", ni + "a"},
        {"empty matches", "a*", "bab", true, "-", "-b--b-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject re;
        // Case is ignored and multiline stays on, so only the global flag varies; without it
        // Replace rewrites just the first match.
        ASSERT_TRUE(re.Create(c.pattern, c.subject, false, true, c.global));
        EXPECT_EQ(re.Replace(c.replacement), c.expected);
    }
}

} // namespace
} // namespace tovalen::regex
