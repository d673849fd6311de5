#pragma once

// Long texts for the long-input tests of every layer: a unit repeated to about 100 KB, a
// teacher's paste gone wrong.

#include <cstddef>
#include <string>

namespace varitask::testing {

inline constexpr std::size_t long_text = 100 * 1024;

/// `unit` written `count` times.
inline std::string times(const std::string &unit, std::size_t count) {
    std::string text;
    text.reserve(unit.size() * count);
    for (std::size_t k = 0; k < count; ++k)
        text += unit;
    return text;
}

/// How many times `unit` stands in a text of about long_text characters.
inline std::size_t long_count(const std::string &unit) {
    return unit.empty() ? 0 : (long_text + unit.size() - 1) / unit.size();
}

/// `unit` repeated to about long_text characters.
inline std::string repeated(const std::string &unit) {
    return times(unit, long_count(unit));
}

} // namespace varitask::testing
