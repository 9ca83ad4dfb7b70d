#pragma once
// Inside the regex library: what each thread keeps to run patterns.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "regex/compiled_code.h"
#include "regex/decoded_text.h"

namespace tovalen::regex::detail {

/// A pattern given as text, compiled on a thread with the options it was compiled with.
struct CachedCode : CompiledCode {
    using CompiledCode::CompiledCode;
    std::string key; // GBK pattern, then one byte of options
};

/// Per-thread engine state: contexts, the JIT stack, the match data, the patterns this thread compiled
/// lately and the last subject. Several patterns often run over one page, so it is decoded once; a
/// pattern given as text that the thread runs again is not compiled again. It refers to no SharedPattern,
/// so it may outlive any of them; it is destroyed when its thread ends.
class ThreadEngine {
public:
    ThreadEngine();
    ~ThreadEngine();
    ThreadEngine(const ThreadEngine&) = delete;
    ThreadEngine& operator=(const ThreadEngine&) = delete;

    /// The calling thread's engine.
    static ThreadEngine& Get() {
        thread_local ThreadEngine engine;
        return engine;
    }

    bool Usable() const { return m_compileContext && m_matchContext; }
    pcre2_match_context* MatchContext() const { return m_matchContext; }

    /// Moves the thread's matches to its large JIT stack; true when that stack is new, so a match that ran out
    /// of stack is worth running again.
    bool MoveToLargeJitStack();

    /// Match data for `pairs` offset pairs or more, kept for the thread's next match; null without memory.
    pcre2_match_data* MatchData(std::uint32_t pairs) {
        if (!m_matchData || pcre2_get_ovector_count(m_matchData) < pairs)
            ReplaceMatchData(pairs);
        return m_matchData;
    }

    /// The compiled pattern, from the cache or compiled now; null when the engine rejects it.
    std::shared_ptr<const CachedCode> Compile(const std::string& pattern, std::uint32_t options);

    /// The subject decoded, or the thread's last subject when it has the same bytes.
    std::shared_ptr<const DecodedText> Decode(std::string_view subject);

private:
    void ReplaceMatchData(std::uint32_t pairs);

    pcre2_compile_context* m_compileContext = nullptr;
    pcre2_match_context* m_matchContext = nullptr;
    pcre2_jit_stack* m_jitStack = nullptr;
    pcre2_match_data* m_matchData = nullptr;
    std::list<std::shared_ptr<const CachedCode>> m_patterns; // most recently used first
    std::shared_ptr<const DecodedText> m_lastSubject;
};

} // namespace tovalen::regex::detail
