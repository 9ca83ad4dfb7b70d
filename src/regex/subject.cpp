/*
 * Decodes the GBK text once into a shared DecodedText; copies share it, and Text returns the
 * original bytes.
 */
#include "regex/subject.h"

#include <utility>

#include "regex/decoded_text.h"

namespace tovalen::regex {

Subject::Subject(std::string gbk)
    : m_text(std::make_shared<const detail::DecodedText>(std::move(gbk))) {}

Subject::~Subject() = default;

const std::string& Subject::Text() const {
    return m_text->gbk;
}

} // namespace tovalen::regex
