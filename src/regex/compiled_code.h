#pragma once
// Inside the regex library: compiling a GBK pattern for PCRE2 (16-bit code units).

#include <cstdint>
#include <string_view>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace tovalen::regex::detail {

/// The PCRE2 options of a pattern run with RegexObject::Create's options.
std::uint32_t CompileOptions(bool caseSensitive, bool multiline);

/// A pattern compiled (and JIT-compiled where the JIT is there) with its number of groups; owns the code.
/// `code` is null when the engine rejected the pattern.
struct CompiledCode {
    pcre2_code* code = nullptr;
    int groupCount = 0;

    CompiledCode() = default;
    /// Compiles the GBK pattern with `options` in `context`.
    CompiledCode(std::string_view gbkPattern, std::uint32_t options, pcre2_compile_context* context);
    ~CompiledCode();
    CompiledCode(const CompiledCode&) = delete;
    CompiledCode& operator=(const CompiledCode&) = delete;
};

} // namespace tovalen::regex::detail
