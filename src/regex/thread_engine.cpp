#include "regex/thread_engine.h"

#include <cstddef>

namespace tovalen::regex::detail {
namespace {

// Bounds that keep a runaway pattern from hanging a worker: the match fails instead (Create returns false).
constexpr std::uint32_t MatchLimit = 20'000'000;
constexpr std::uint32_t HeapLimitKiB = 64 * 1024;
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMax = 8 * 1024 * 1024; // reserved, used only as deep as a match goes

constexpr std::size_t PatternCacheSize = 8;
constexpr std::size_t SubjectCacheMaxBytes = 4u << 20;

} // namespace

ThreadEngine::ThreadEngine() {
    m_compileContext = pcre2_compile_context_create(nullptr);
    m_matchContext = pcre2_match_context_create(nullptr);
    if (m_compileContext)
        pcre2_set_newline(m_compileContext, PCRE2_NEWLINE_LF);
    if (m_matchContext) {
        pcre2_set_match_limit(m_matchContext, MatchLimit);
        pcre2_set_heap_limit(m_matchContext, HeapLimitKiB);
    }
}

ThreadEngine::~ThreadEngine() {
    m_patterns.clear();
    pcre2_match_data_free(m_matchData);
    pcre2_jit_stack_free(m_jitStack);
    pcre2_match_context_free(m_matchContext);
    pcre2_compile_context_free(m_compileContext);
}

// A JIT match first runs on the engine's 32 KB on the machine stack, which every page of the ranking site fits
// in, so a refresh thread maps no stack of its own. A match that needs more fails with
// PCRE2_ERROR_JIT_STACKLIMIT before it yields anything; it is run again on the thread's large stack, made here
// once.
bool ThreadEngine::MoveToLargeJitStack() {
    if (m_jitStack)
        return false;
    m_jitStack = pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr);
    if (!m_jitStack)
        return false;
    pcre2_jit_stack_assign(m_matchContext, nullptr, m_jitStack);
    return true;
}

void ThreadEngine::ReplaceMatchData(std::uint32_t pairs) {
    pcre2_match_data_free(m_matchData);
    m_matchData = pcre2_match_data_create(pairs, nullptr);
}

std::shared_ptr<const CachedCode> ThreadEngine::Compile(const std::string& pattern, std::uint32_t options) {
    std::string key = pattern;
    key.push_back(static_cast<char>(options & PCRE2_CASELESS ? 1 : 0) |
                  static_cast<char>(options & PCRE2_MULTILINE ? 2 : 0));
    for (auto it = m_patterns.begin(); it != m_patterns.end(); ++it)
        if ((*it)->key == key) {
            m_patterns.splice(m_patterns.begin(), m_patterns, it);
            return m_patterns.front();
        }

    auto compiled = std::make_shared<CachedCode>(pattern, options, m_compileContext);
    if (!compiled->code)
        return nullptr;
    compiled->key = std::move(key);
    m_patterns.push_front(compiled);
    if (m_patterns.size() > PatternCacheSize)
        m_patterns.pop_back();
    return compiled;
}

std::shared_ptr<const DecodedText> ThreadEngine::Decode(std::string_view subject) {
    if (m_lastSubject && m_lastSubject->gbk == subject)
        return m_lastSubject;
    auto decoded = std::make_shared<const DecodedText>(std::string(subject));
    // A big subject is not kept past its objects' lives.
    m_lastSubject = subject.size() <= SubjectCacheMaxBytes ? decoded : nullptr;
    return decoded;
}

} // namespace tovalen::regex::detail
