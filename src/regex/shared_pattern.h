#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tovalen::regex {

class RegexObject;
namespace detail {
struct CompiledCode;
} // namespace detail

/// A pattern compiled and JIT-compiled once, when it is made, that any number of threads run at the same
/// time through RegexObject::Create; each run has its own match data and each thread its own JIT stack. It
/// must outlive every run that uses it (no object or thread keeps it past the run), so the program's own
/// patterns are function-local statics, compiled by the first thread that needs them and only read after:
///
///     static const SharedPattern row(RowPattern1, false, false, true);
///     re.Create(row, page);
///
/// A pattern of printable ASCII, TAB, CR and LF with no backslash and no "(?P=" runs code unit by code unit
/// instead of as UTF-16, about twice as fast and with the same matches: decoded GBK holds no surrogates, so
/// a code unit is a character, and case folding is ASCII-only either way, as no GBK character folds to an
/// ASCII letter (the Kelvin and long-s signs would) and only a backreference could compare other letters.
class SharedPattern {
public:
    /// Compiles the pattern with the options of RegexObject::Create.
    explicit SharedPattern(std::string_view pattern, bool caseSensitive = false, bool multiline = true,
                           bool expandQuotePlaceholder = false);
    ~SharedPattern();
    SharedPattern(const SharedPattern&) = delete;
    SharedPattern& operator=(const SharedPattern&) = delete;

    /// Whether the engine took the pattern; a Create with a pattern it rejected fails.
    bool Usable() const;

    /// The pattern after placeholder expansion.
    const std::string& Text() const;

private:
    friend class RegexObject;
    std::string m_text;                                 // after the placeholder expansion
    std::unique_ptr<const detail::CompiledCode> m_code; // never null; its code is null when rejected
};

} // namespace tovalen::regex
