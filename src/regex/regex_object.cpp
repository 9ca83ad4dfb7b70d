#include "regex/regex_object.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <list>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "text/gbk_codec.h"
#include "text/gbk_text.h"

namespace tovalen::regex {

// The code units of a subject with its GBK bytes. Decoded with InvalidGbk::Escape, so every text cut out of
// it encodes back to exactly the bytes it came from. It never holds a surrogate, so it is valid UTF-16.
struct detail::DecodedText {
    std::string gbk;
    std::unique_ptr<char16_t[]> units; // not zero-filled first: the decoding writes every unit it keeps
    std::size_t unitCount = 0;

    explicit DecodedText(std::string text)
        : gbk(std::move(text))
        , units(std::make_unique_for_overwrite<char16_t[]>(gbk.size())) {
        unitCount = text::DecodeGbkInto(gbk, units.get(), text::InvalidGbk::Escape);
    }

    std::u16string_view Units() const { return {units.get(), unitCount}; }
};

namespace {

using detail::DecodedText;

using text::InvalidGbk;

// Bounds that keep a runaway pattern from hanging a worker: the match fails instead (Create returns false).
constexpr std::uint32_t MatchLimit = 20'000'000;
constexpr std::uint32_t HeapLimitKiB = 64 * 1024;
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMax = 8 * 1024 * 1024; // reserved, used only as deep as a match goes

constexpr std::size_t PatternCacheSize = 8;
constexpr std::size_t SubjectCacheMaxBytes = 4u << 20;
constexpr std::uint32_t Unset = std::numeric_limits<std::uint32_t>::max();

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

// Compiles the GBK pattern and JIT-compiles it where the JIT is there; null when the engine rejects it.
pcre2_code* CompileGbk(std::string_view pattern, std::uint32_t options, pcre2_compile_context* context) {
    const std::u16string units = text::DecodeGbk(pattern, InvalidGbk::Escape);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(units.data()), units.size(), options, &errorCode,
                                     &errorOffset, context);
    // Without JIT (not built in, or no executable memory) the interpreter runs the same pattern.
    if (code)
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

int GroupCount(const pcre2_code* code) {
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    return static_cast<int>(captures);
}

// Whether the pattern matches the same code unit by code unit as in UTF mode, on any text decoded from GBK
// (see SharedPattern): printable ASCII, TAB, CR and LF, no escape and no backreference by name.
bool MatchesAlikeByCodeUnit(std::string_view pattern) {
    for (const char c : pattern)
        if ((c < 0x20 || c > 0x7E || c == '\\') && c != '\t' && c != '\r' && c != '\n')
            return false;
    return pattern.find("(?P=") == std::string_view::npos;
}

// Compiled code and its number of groups; the code is freed with it.
struct CompiledCode {
    pcre2_code* code = nullptr;
    int groupCount = 0;

    CompiledCode() = default;
    CompiledCode(const CompiledCode&) = delete;
    CompiledCode& operator=(const CompiledCode&) = delete;
    ~CompiledCode() { pcre2_code_free(code); }
};

// One pattern compiled on a thread with the options it was compiled with, cached for that thread.
struct Compiled : CompiledCode {
    std::string key; // GBK pattern, then one byte of options
};

// Per-thread engine state: contexts, the JIT stack, the match data, the patterns this thread compiled
// lately and the last subject. Several patterns often run over one page, so it is decoded once; a
// pattern given as text that the thread runs again is not compiled again.
class ThreadEngine {
public:
    ThreadEngine() {
        m_compileContext = pcre2_compile_context_create(nullptr);
        m_matchContext = pcre2_match_context_create(nullptr);
        if (m_compileContext)
            pcre2_set_newline(m_compileContext, PCRE2_NEWLINE_LF);
        if (m_matchContext) {
            pcre2_set_match_limit(m_matchContext, MatchLimit);
            pcre2_set_heap_limit(m_matchContext, HeapLimitKiB);
        }
    }
    ~ThreadEngine() {
        m_patterns.clear();
        pcre2_match_data_free(m_matchData);
        pcre2_jit_stack_free(m_jitStack);
        pcre2_match_context_free(m_matchContext);
        pcre2_compile_context_free(m_compileContext);
    }
    ThreadEngine(const ThreadEngine&) = delete;
    ThreadEngine& operator=(const ThreadEngine&) = delete;

    static ThreadEngine& Get() {
        thread_local ThreadEngine engine;
        return engine;
    }

    bool Usable() const { return m_compileContext && m_matchContext; }
    pcre2_match_context* MatchContext() const { return m_matchContext; }

    // A JIT match first runs on the engine's 32 KB on the machine stack, which every page of the ranking
    // site fits in, so a refresh thread maps no stack of its own. A match that needs more fails with
    // PCRE2_ERROR_JIT_STACKLIMIT before it yields anything; it is run again on the thread's large stack,
    // made here once. True when the large stack is new, so the match is worth running again.
    bool MoveToLargeJitStack() {
        if (m_jitStack)
            return false;
        m_jitStack = pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr);
        if (!m_jitStack)
            return false;
        pcre2_jit_stack_assign(m_matchContext, nullptr, m_jitStack);
        return true;
    }

    // Match data for `pairs` offset pairs or more, kept for the thread's next match; null without memory.
    pcre2_match_data* MatchData(std::uint32_t pairs) {
        if (!m_matchData || pcre2_get_ovector_count(m_matchData) < pairs) {
            pcre2_match_data_free(m_matchData);
            m_matchData = pcre2_match_data_create(pairs, nullptr);
        }
        return m_matchData;
    }

    // The compiled pattern, from the cache or compiled now; null when the engine rejects it.
    std::shared_ptr<Compiled> Compile(const std::string& pattern, std::uint32_t options) {
        std::string key = pattern;
        key.push_back(static_cast<char>(options & PCRE2_CASELESS ? 1 : 0) |
                      static_cast<char>(options & PCRE2_MULTILINE ? 2 : 0));
        for (auto it = m_patterns.begin(); it != m_patterns.end(); ++it)
            if ((*it)->key == key) {
                m_patterns.splice(m_patterns.begin(), m_patterns, it);
                return m_patterns.front();
            }

        auto compiled = std::make_shared<Compiled>();
        compiled->code = CompileGbk(pattern, options, m_compileContext);
        if (!compiled->code)
            return nullptr;
        compiled->groupCount = GroupCount(compiled->code);
        compiled->key = std::move(key);
        m_patterns.push_front(compiled);
        if (m_patterns.size() > PatternCacheSize)
            m_patterns.pop_back();
        return compiled;
    }

    std::shared_ptr<const DecodedText> Decode(std::string_view subject) {
        if (m_lastSubject && m_lastSubject->gbk == subject)
            return m_lastSubject;
        auto decoded = std::make_shared<const DecodedText>(std::string(subject));
        // A big subject is not kept past its objects' lives.
        m_lastSubject = subject.size() <= SubjectCacheMaxBytes ? decoded : nullptr;
        return decoded;
    }

private:
    pcre2_compile_context* m_compileContext = nullptr;
    pcre2_match_context* m_matchContext = nullptr;
    pcre2_jit_stack* m_jitStack = nullptr;
    pcre2_match_data* m_matchData = nullptr;
    std::list<std::shared_ptr<Compiled>> m_patterns; // most recently used first
    std::shared_ptr<const DecodedText> m_lastSubject;
};

} // namespace

struct RegexObject::State {
    bool hasEngine = false;
    std::string pattern; // as run, after the placeholder expansion
    std::shared_ptr<const DecodedText> subject;
    bool matched = false; // a list of matches is present (possibly empty)
    bool global = true;
    int groupCount = 0;
    std::size_t stride = 2;             // offsets per match: start and end of the match and of each group
    std::vector<std::uint32_t> offsets; // code-unit offsets into subject->units; Unset for a group that took no part
    // Byte offset of every 256th code unit, built when a position is first asked for.
    mutable std::vector<std::size_t> blockBytes;

    void Reset() {
        hasEngine = false;
        pattern.clear();
        subject.reset();
        matched = false;
        groupCount = 0;
        stride = 2;
        offsets.clear();
        blockBytes.clear();
    }

    // Runs the compiled pattern over the subject and keeps every match; false when there is no list of matches.
    bool Run(const pcre2_code* code, int groups, std::shared_ptr<const DecodedText> decoded, bool globalSearch) {
        ThreadEngine& engine = ThreadEngine::Get();
        global = globalSearch;
        subject = std::move(decoded);
        const std::u16string_view units = subject->Units();
        if (units.size() >= Unset)
            return false;
        const std::size_t perMatch = 2 * (static_cast<std::size_t>(groups) + 1);
        pcre2_match_data* matchData = engine.MatchData(static_cast<std::uint32_t>(groups) + 1);
        if (!matchData)
            return false;
        const auto* data = reinterpret_cast<PCRE2_SPTR>(units.data());
        const std::size_t length = units.size();
        // DecodeGbk never yields a surrogate, so the subject is valid UTF-16 by construction and the
        // engine's own check (as long as a trend scan of a whole page) is skipped.
        constexpr std::uint32_t MatchOptions = PCRE2_NO_UTF_CHECK;
        std::vector<std::uint32_t> found;
        for (std::size_t start = 0; start <= length;) {
            int rc = pcre2_match(code, data, length, start, MatchOptions, matchData, engine.MatchContext());
            if (rc == PCRE2_ERROR_JIT_STACKLIMIT && engine.MoveToLargeJitStack())
                rc = pcre2_match(code, data, length, start, MatchOptions, matchData, engine.MatchContext());
            if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
                return false; // a limit was hit or the engine failed: no list of matches
            if (rc == PCRE2_ERROR_NOMATCH)
                break;
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData);
            for (std::size_t k = 0; k < perMatch; ++k)
                found.push_back(ovector[k] == PCRE2_UNSET ? Unset : static_cast<std::uint32_t>(ovector[k]));
            if (!global)
                break;
            // The next search starts where this match ended, one character further after an empty match.
            std::size_t next = ovector[1] == ovector[0] ? ovector[1] + 1 : ovector[1];
            start = std::max(next, start + 1);
        }
        groupCount = groups;
        stride = perMatch;
        offsets = std::move(found);
        matched = true;
        return true;
    }

    std::size_t MatchCount() const { return matched ? offsets.size() / stride : 0; }

    // The GBK text of group j (0: the whole match) of match i and, when asked, the byte offset where it
    // begins; the empty text, and position -1, when there is no such match or group or it took no part.
    std::string Group(int i, int j, int* position) const {
        if (i < 1 || static_cast<std::size_t>(i) > MatchCount() || j < 0 || j > groupCount)
            return std::string();
        try {
            const std::uint32_t* match = &offsets[static_cast<std::size_t>(i - 1) * stride];
            const std::uint32_t start = match[2 * j];
            const std::uint32_t end = match[2 * j + 1];
            if (start == Unset)
                return std::string();
            std::string result = text::EncodeGbk(subject->Units().substr(start, end - start), InvalidGbk::Escape);
            if (position)
                *position = static_cast<int>(ByteOffset(start));
            return result;
        } catch (const std::exception&) {
            return std::string();
        }
    }

    std::size_t ByteOffset(std::size_t unit) const {
        constexpr std::size_t Block = 256;
        const std::string_view gbk = subject->gbk;
        if (blockBytes.empty()) {
            blockBytes.push_back(0);
            for (std::size_t at = Block; at <= subject->unitCount; at += Block) {
                const std::size_t from = blockBytes.back();
                blockBytes.push_back(from + text::GbkByteOffsetOfUnit(gbk.substr(from), Block));
            }
        }
        const std::size_t from = blockBytes[std::min(unit / Block, blockBytes.size() - 1)];
        return from + text::GbkByteOffsetOfUnit(gbk.substr(from), unit - (unit / Block) * Block);
    }
};

struct SharedPattern::Code : CompiledCode {
    std::string text; // after the placeholder expansion
};

SharedPattern::SharedPattern(std::string_view pattern, bool caseSensitive, bool multiline,
                             bool expandQuotePlaceholder) {
    auto code = std::make_unique<Code>();
    code->text =
        expandQuotePlaceholder ? text::ReplaceAll(pattern, text::QuotePlaceholder, "\"") : std::string(pattern);
    std::uint32_t options = CompileOptions(caseSensitive, multiline);
    if (MatchesAlikeByCodeUnit(code->text))
        options &= ~static_cast<std::uint32_t>(PCRE2_UTF);
    if (pcre2_compile_context* context = pcre2_compile_context_create(nullptr)) {
        pcre2_set_newline(context, PCRE2_NEWLINE_LF);
        // Compiled and JIT-compiled here, before any thread can run it: from now on the code is only read.
        code->code = CompileGbk(code->text, options, context);
        pcre2_compile_context_free(context);
    }
    if (code->code)
        code->groupCount = GroupCount(code->code);
    m_code = std::move(code);
}

SharedPattern::~SharedPattern() = default;

bool SharedPattern::Usable() const {
    return m_code->code != nullptr;
}

const std::string& SharedPattern::Text() const {
    return m_code->text;
}

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;

bool RegexObject::Create(std::string_view pattern, std::string_view subject, bool caseSensitive, bool multiline,
                         bool global, bool expandQuotePlaceholder) {
    try {
        if (!m_state)
            m_state = std::make_unique<State>();
        m_state->Reset();
        ThreadEngine& engine = ThreadEngine::Get();
        if (!engine.Usable())
            return false;
        m_state->pattern =
            expandQuotePlaceholder ? text::ReplaceAll(pattern, text::QuotePlaceholder, "\"") : std::string(pattern);
        m_state->hasEngine = true;
        const std::shared_ptr<Compiled> compiled =
            engine.Compile(m_state->pattern, CompileOptions(caseSensitive, multiline));
        if (!compiled)
            return false;
        return m_state->Run(compiled->code, compiled->groupCount, engine.Decode(subject), global);
    } catch (const std::exception&) {
        if (m_state)
            m_state->Reset();
        return false;
    }
}

bool RegexObject::Create(const SharedPattern& pattern, std::string_view subject, bool global) {
    return Create(pattern, nullptr, subject, global);
}

bool RegexObject::Create(const SharedPattern& pattern, const Subject& subject, bool global) {
    return Create(pattern, subject.m_text, {}, global);
}

bool RegexObject::Create(const SharedPattern& pattern, std::shared_ptr<const detail::DecodedText> decoded,
                         std::string_view subject, bool global) {
    try {
        if (!m_state)
            m_state = std::make_unique<State>();
        m_state->Reset();
        ThreadEngine& engine = ThreadEngine::Get();
        if (!engine.Usable())
            return false;
        m_state->pattern = pattern.Text();
        m_state->hasEngine = true;
        if (!pattern.Usable())
            return false;
        if (!decoded)
            decoded = engine.Decode(subject);
        return m_state->Run(pattern.m_code->code, pattern.m_code->groupCount, std::move(decoded), global);
    } catch (const std::exception&) {
        if (m_state)
            m_state->Reset();
        return false;
    }
}

Subject::Subject(std::string gbk)
    : m_text(std::make_shared<const detail::DecodedText>(std::move(gbk))) {}

Subject::~Subject() = default;

const std::string& Subject::Text() const {
    return m_text->gbk;
}

std::string RegexObject::GetPattern() const {
    return m_state && m_state->hasEngine ? m_state->pattern : std::string();
}

std::string RegexObject::Replace(std::string_view replacement) const {
    if (!m_state || !m_state->matched)
        return std::string();
    try {
        const State& state = *m_state;
        const std::u16string_view units = state.subject->Units();
        const std::u16string with = text::DecodeGbk(replacement, InvalidGbk::Escape);
        const auto groups = static_cast<std::size_t>(state.groupCount);
        std::u16string result;
        result.reserve(units.size());
        std::size_t copied = 0;
        for (std::size_t i = 0; i < state.MatchCount(); ++i) {
            const std::uint32_t* match = &state.offsets[i * state.stride];
            result.append(units.substr(copied, match[0] - copied));
            auto appendGroup = [&](std::size_t group) {
                const std::uint32_t start = match[2 * group];
                if (start != Unset)
                    result.append(units.substr(start, match[2 * group + 1] - start));
            };
            // ECMAScript's substitution: $$, $&, $`, $', $n and $nn; anything else stands for itself.
            for (std::size_t k = 0; k < with.size(); ++k) {
                const char16_t c = with[k];
                const char16_t next = k + 1 < with.size() ? with[k + 1] : u'\0';
                auto isDigit = [](char16_t d) { return d >= u'0' && d <= u'9'; };
                if (c != u'$' || k + 1 >= with.size()) {
                    result.push_back(c);
                    continue;
                }
                if (next == u'$') {
                    result.push_back(u'$');
                    ++k;
                } else if (next == u'&') {
                    appendGroup(0);
                    ++k;
                } else if (next == u'`') {
                    result.append(units.substr(0, match[0]));
                    ++k;
                } else if (next == u'\'') {
                    result.append(units.substr(match[1]));
                    ++k;
                } else if (isDigit(next)) {
                    const std::size_t one = next - u'0';
                    const char16_t after = k + 2 < with.size() ? with[k + 2] : u'\0';
                    const std::size_t two = isDigit(after) ? one * 10 + (after - u'0') : 0;
                    if (two >= 1 && two <= groups) {
                        appendGroup(two);
                        k += 2;
                    } else if (one >= 1 && one <= groups) {
                        appendGroup(one);
                        ++k;
                    } else {
                        result.push_back(c);
                    }
                } else {
                    result.push_back(c); // a "$" that names nothing stands for itself
                }
            }
            copied = match[1];
        }
        result.append(units.substr(copied));
        return text::EncodeGbk(result, InvalidGbk::Escape);
    } catch (const std::exception&) {
        return std::string();
    }
}

int RegexObject::GetMatchCount() const {
    return m_state ? static_cast<int>(m_state->MatchCount()) : 0;
}

std::string RegexObject::GetMatchText(int i, int* position) const {
    if (position)
        *position = -1;
    return m_state ? m_state->Group(i, 0, position) : std::string();
}

std::string RegexObject::GetSubMatchText(int i, int j, int* position) const {
    if (position)
        *position = -1;
    return m_state && j >= 1 ? m_state->Group(i, j, position) : std::string();
}

int RegexObject::GetSubMatchCount() const {
    return m_state && m_state->MatchCount() > 0 ? m_state->groupCount : 0;
}

} // namespace tovalen::regex
