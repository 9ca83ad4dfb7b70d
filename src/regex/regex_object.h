#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "regex/shared_pattern.h"
#include "regex/subject.h"

namespace tovalen::regex {

namespace detail {
struct DecodedText;
} // namespace detail

/// One regular expression run over one GBK subject; matches and groups are numbered from 1.
/// Matching works on characters: the pattern and subject are decoded from GBK, so "." takes one Chinese
/// character, "." never matches a line feed and \w is ASCII only. Every failure is an empty result
/// (false, 0, the empty text); the object stays usable and the next Create starts over. A pattern that runs
/// away (match limit, or a group repeated too deep for the JIT stack) fails Create like a rejected one.
/// Patterns given as text are compiled on the thread that runs them and cached for that thread; a
/// SharedPattern is compiled once for the whole process. The last decoded subject is cached per thread, so
/// several patterns over one page decode it once. An object belongs to one thread at a time.
///
///     RegexObject re;
///     if (re.Create(pattern, page, false, false, true, true))
///         for (int i = 1; i <= re.GetMatchCount(); ++i) use(re.GetSubMatchText(i, 1));
class RegexObject {
public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

    /// Runs `pattern` over `subject`; true when the engine produced a list of matches, even an empty one.
    /// With expandQuotePlaceholder, every "#引号" of the pattern stands for a double quote.
    bool Create(std::string_view pattern, std::string_view subject, bool caseSensitive = false, bool multiline = true,
                bool global = true, bool expandQuotePlaceholder = false);

    /// Runs a pattern compiled once for the process over `subject`, with the options it was made with; the
    /// same results as Create with its text and options. The pattern must outlive the call (not the object).
    bool Create(const SharedPattern& pattern, std::string_view subject, bool global = true);

    /// The same over a subject decoded once for several patterns.
    bool Create(const SharedPattern& pattern, const Subject& subject, bool global = true);

    /// The pattern that was run (after placeholder expansion), also when the engine rejected it; empty
    /// before the first Create.
    std::string GetPattern() const;

    /// The subject with the matches of the last Create replaced by `replacement` ($1..$99, $&, $`, $' and $$
    /// as in ECMAScript; any other "$" stands for itself); empty when the last Create failed.
    std::string Replace(std::string_view replacement) const;

    int GetMatchCount() const;

    /// Text of match i; `position` (when given) receives its exact 0-based byte offset in the subject, or -1
    /// when there is no such text.
    std::string GetMatchText(int i, int* position = nullptr) const;

    /// Text of group j of match i; empty when out of range or when the group took no part (position -1).
    std::string GetSubMatchText(int i, int j, int* position = nullptr) const;

    /// Number of capturing groups of the pattern; 0 when there is no match.
    int GetSubMatchCount() const;

private:
    bool Create(const SharedPattern& pattern, std::shared_ptr<const detail::DecodedText> decoded,
                std::string_view subject, bool global);

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tovalen::regex
