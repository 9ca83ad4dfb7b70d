#include "regex/regex_object.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "regex/compiled_code.h"
#include "regex/decoded_text.h"
#include "regex/match_offsets.h"
#include "regex/replacement.h"
#include "regex/thread_engine.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"

namespace tovalen::regex {

using detail::DecodedText;
using detail::ThreadEngine;
using detail::UnsetOffset;
using text::InvalidGbk;

struct RegexObject::State {
    bool hasEngine = false;
    std::string pattern; // as run, after the placeholder expansion
    std::shared_ptr<const DecodedText> subject;
    bool matched = false; // a list of matches is present (possibly empty)
    bool global = true;
    int groupCount = 0;
    std::size_t stride = 2;             // offsets per match: start and end of the match and of each group
    std::vector<std::uint32_t> offsets; // as match_offsets.h lays them out, into subject->units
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
        if (units.size() >= UnsetOffset)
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
                found.push_back(ovector[k] == PCRE2_UNSET ? UnsetOffset : static_cast<std::uint32_t>(ovector[k]));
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
            if (start == UnsetOffset)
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
        const std::shared_ptr<const detail::CachedCode> compiled =
            engine.Compile(m_state->pattern, detail::CompileOptions(caseSensitive, multiline));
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

std::string RegexObject::GetPattern() const {
    return m_state && m_state->hasEngine ? m_state->pattern : std::string();
}

std::string RegexObject::Replace(std::string_view replacement) const {
    if (!m_state || !m_state->matched)
        return std::string();
    try {
        const std::u16string replaced = detail::ReplaceMatches(m_state->subject->Units(), m_state->offsets,
                                                               static_cast<std::size_t>(m_state->groupCount),
                                                               text::DecodeGbk(replacement, InvalidGbk::Escape));
        return text::EncodeGbk(replaced, InvalidGbk::Escape);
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
