#pragma once

// Text helpers shared inside the checks: the texts read are windows-1251, the messages written
// are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace varitask::checks::detail {

using Real = long double;

std::string utf8(std::string_view cp1251);

/// The text in double quotes, for a message.
std::string quoted(std::string_view cp1251);

/// A value for a message: 12 significant digits, and no "-0".
std::string number(Real v);

/// The text without the blanks at either end.
std::string_view trimmed(std::string_view s);

/// True when `word` (written in lower case) stands at `at`, in either case.
bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view word);

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

inline bool is_separator(char c) {
    return c == '.' || c == ',';
}

/// Digits with one decimal separator ("12", "0,5", ",5", "2.") as a value, "." or "," alike.
Real digits_value(std::string_view digits);

} // namespace varitask::checks::detail
