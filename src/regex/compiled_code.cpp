#include "regex/compiled_code.h"

#include <string>

#include "text/gbk_codec.h"

namespace tovalen::regex::detail {

// ECMAScript-like: \w, \d, \s and \b stay ASCII (no UCP, and a pattern cannot turn it on), a backreference to
// a group that took no part matches the empty text, \uHHHH names a character, and without multiline "$"
// matches only at the very end.
std::uint32_t CompileOptions(bool caseSensitive, bool multiline) {
    std::uint32_t options =
        PCRE2_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF;
    if (!caseSensitive)
        options |= PCRE2_CASELESS;
    options |= multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    return options;
}

CompiledCode::CompiledCode(std::string_view gbkPattern, std::uint32_t options, pcre2_compile_context* context) {
    const std::u16string units = text::DecodeGbk(gbkPattern, text::InvalidGbk::Escape);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(units.data()), units.size(), options, &errorCode, &errorOffset,
                         context);
    if (!code)
        return;
    // Without JIT (not built in, or no executable memory) the interpreter runs the same pattern.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    groupCount = static_cast<int>(captures);
}

CompiledCode::~CompiledCode() {
    pcre2_code_free(code);
}

} // namespace tovalen::regex::detail
