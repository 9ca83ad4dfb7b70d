#pragma once
// Inside the regex library: a GBK subject decoded to the engine's code units.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "text/gbk_codec.h"

namespace tovalen::regex::detail {

/// The code units of a subject with its GBK bytes. Decoded with InvalidGbk::Escape, so every text cut out of
/// it encodes back to exactly the bytes it came from. It never holds a surrogate, so it is valid UTF-16.
struct DecodedText {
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

} // namespace tovalen::regex::detail
