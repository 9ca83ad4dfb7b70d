#pragma once

#include <memory>
#include <string>

namespace tovalen::regex {

class RegexObject;
namespace detail {
struct DecodedText;
} // namespace detail

/// A GBK text decoded once, for several patterns to run over it through RegexObject::Create. The text is
/// taken by value, so a caller that needs it no more hands it over without a copy. Objects that ran a
/// pattern over it keep what they need of it.
class Subject {
public:
    explicit Subject(std::string gbk);
    ~Subject();
    Subject(const Subject&) = default;
    Subject& operator=(const Subject&) = default;

    /// The GBK text.
    const std::string& Text() const;

private:
    friend class RegexObject;
    std::shared_ptr<const detail::DecodedText> m_text;
};

} // namespace tovalen::regex
