#pragma once
// Cuts one fuzz input into the arguments of a call: single control bytes from the front, then texts
// separated by the byte 0xFF (never part of a GBK character), and the rest as the last text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tovalen::fuzz {

/// Byte that ends a text taken with Text(); the text taken with Rest() may hold it.
inline constexpr char Separator = '\xFF';

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    /// The next byte, or 0 when the input is used up.
    std::uint8_t Byte() {
        if (m_rest.empty())
            return 0;
        const auto byte = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    /// The bytes up to the next separator (dropped), or up to the end.
    std::string_view Text() {
        const std::size_t end = m_rest.find(Separator);
        const std::string_view text = m_rest.substr(0, end);
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        return text;
    }

    /// Everything not taken yet.
    std::string_view Rest() {
        const std::string_view rest = m_rest;
        m_rest = {};
        return rest;
    }

private:
    std::string_view m_rest;
};

/// Stops the run with a crash that the fuzzer records, naming the invariant that failed.
#define TOVALEN_FUZZ_CHECK(condition)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            ::tovalen::fuzz::CheckFailed(#condition, __FILE__, __LINE__);                                              \
        }                                                                                                              \
    } while (false)

[[noreturn]] inline void CheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace tovalen::fuzz
