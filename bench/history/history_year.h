#pragma once
// A generated year of the real-time board, as a collector polling every 10 minutes would record it: 50 ranked
// keywords and one pinned item per snapshot, about 1.25 new keywords per snapshot (some of them returning
// ones), neighbours trading places, indices falling with the rank, a new pinned item every day.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "boards/board_row.h"
#include "history/snapshot.h"

namespace tovalen::bench {

inline constexpr int SnapshotsPerYear = 365 * 24 * 6;
inline constexpr std::int64_t YearStart = 1'735'689'600; // 2025-01-01T00:00:00Z

/// Deterministic: the same seed yields the same snapshots.
class BoardYear {
public:
    explicit BoardYear(std::uint64_t seed = 7)
        : m_random(seed) {
        for (int i = 0; i < 50; ++i)
            m_board.push_back(NewKeyword());
        m_pinned = NewKeyword();
    }

    /// The next snapshot, 10 minutes after the previous one.
    history::Snapshot Next() {
        if (m_count > 0)
            Churn();
        history::Snapshot snapshot;
        snapshot.boardId = 1;
        snapshot.tab = "realtime";
        snapshot.source = history::Source::TodaySite;
        const std::int64_t at = YearStart + m_count * 600;
        snapshot.fetchedAt = std::chrono::sys_seconds(std::chrono::seconds(at));
        snapshot.siteUpdateTime = at - Uniform(5, 300);
        boards::BoardRow pinned;
        pinned.rank = boards::PinnedRank;
        pinned.keyword = m_pinned.text;
        pinned.index = std::to_string(7'900'000 + Uniform(0, 99'999));
        pinned.trend = boards::Trend::Same;
        pinned.pinned = true;
        snapshot.entries.push_back(std::move(pinned));
        for (int i = 0; i < 50; ++i) {
            Keyword& keyword = m_board[static_cast<std::size_t>(i)];
            const std::int64_t index =
                std::max<std::int64_t>(100'000, 7'800'000 - i * 150'000 + Uniform(-50'000, 50'000));
            boards::BoardRow row;
            row.rank = std::to_string(i + 1);
            row.keyword = keyword.text;
            row.mark = keyword.age++ < 6 && keyword.isNew ? boards::Mark::New : keyword.mark;
            row.index = std::to_string(index);
            row.trend = boards::Trend::Same;
            snapshot.entries.push_back(std::move(row));
        }
        ++m_count;
        return snapshot;
    }

private:
    struct Keyword {
        std::string text;
        boards::Mark mark = boards::Mark::None;
        bool isNew = false;
        int age = 0;
    };

    std::int64_t Uniform(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(m_random() % static_cast<std::uint64_t>(high - low + 1));
    }

    Keyword NewKeyword() {
        // 5 to 20 Chinese characters, a fifth of them after a number: about 40 bytes of UTF-8, as on the site.
        std::string text;
        if (Uniform(0, 4) == 0)
            text = std::to_string(Uniform(1, 3000));
        const std::int64_t length = Uniform(5, 20);
        for (std::int64_t i = 0; i < length; ++i) {
            const auto code = static_cast<char32_t>(0x4E00 + Uniform(0, 2999));
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        Keyword keyword{std::move(text)};
        keyword.mark = Uniform(0, 99) < 15 ? boards::Mark::Hot : boards::Mark::None;
        keyword.isNew = Uniform(0, 99) < 30;
        return keyword;
    }

    bool OnBoard(const std::string& text) const {
        for (const Keyword& keyword : m_board)
            if (keyword.text == text)
                return true;
        return false;
    }

    void Churn() {
        // New keywords: a geometric count with mean 1.25, each entering at a random place; the last ones leave.
        int arrivals = 0;
        while (arrivals < 50 && Uniform(0, 999) < 556)
            ++arrivals;
        for (int i = 0; i < arrivals; ++i) {
            m_departed.push_back(m_board.back());
            if (m_departed.size() > 2000)
                m_departed.pop_front();
            m_board.pop_back();
            Keyword next = NewKeyword();
            if (Uniform(0, 99) < 8) {
                const Keyword& back =
                    m_departed[static_cast<std::size_t>(Uniform(0, static_cast<std::int64_t>(m_departed.size()) - 1))];
                if (!OnBoard(back.text))
                    next = Keyword{back.text, back.mark};
            }
            m_board.insert(m_board.begin() + Uniform(0, 49), std::move(next));
        }
        for (int i = 0; i < 5; ++i) {
            const auto at = static_cast<std::size_t>(Uniform(0, 48));
            std::swap(m_board[at], m_board[at + 1]);
        }
        if (m_count % 144 == 0)
            m_pinned = NewKeyword();
    }

    std::mt19937_64 m_random;
    std::vector<Keyword> m_board;
    std::deque<Keyword> m_departed;
    Keyword m_pinned;
    std::int64_t m_count = 0;
};

} // namespace tovalen::bench
