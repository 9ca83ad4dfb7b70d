#include "regex/shared_pattern.h"

#include <cstdint>

#include "regex/compiled_code.h"
#include "text/gbk_text.h"

namespace tovalen::regex {
namespace {

// Whether the pattern matches the same code unit by code unit as in UTF mode, on any text decoded from GBK
// (see SharedPattern): printable ASCII, TAB, CR and LF, no escape and no backreference by name.
bool MatchesAlikeByCodeUnit(std::string_view pattern) {
    for (const char c : pattern)
        if ((c < 0x20 || c > 0x7E || c == '\\') && c != '\t' && c != '\r' && c != '\n')
            return false;
    return pattern.find("(?P=") == std::string_view::npos;
}

std::unique_ptr<const detail::CompiledCode> Compile(std::string_view pattern, std::uint32_t options) {
    const std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    if (!context)
        return std::make_unique<const detail::CompiledCode>();
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    return std::make_unique<const detail::CompiledCode>(pattern, options, context.get());
}

} // namespace

SharedPattern::SharedPattern(std::string_view pattern, bool caseSensitive, bool multiline, bool expandQuotePlaceholder)
    : m_text(expandQuotePlaceholder ? text::ReplaceAll(pattern, text::QuotePlaceholder, "\"") : std::string(pattern)) {
    std::uint32_t options = detail::CompileOptions(caseSensitive, multiline);
    if (MatchesAlikeByCodeUnit(m_text))
        options &= ~static_cast<std::uint32_t>(PCRE2_UTF);
    // Compiled and JIT-compiled here, before any thread can run it: from now on the code is only read.
    m_code = Compile(m_text, options);
}

SharedPattern::~SharedPattern() = default;

bool SharedPattern::Usable() const {
    return m_code->code != nullptr;
}

const std::string& SharedPattern::Text() const {
    return m_text;
}

} // namespace tovalen::regex
