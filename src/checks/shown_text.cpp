/*
 * Gives the checks one way to match tags, turn digits into values and write texts and numbers into
 * messages.
 */
#include "checks/shown_text.h"

#include "core/cp1251.h"

#include <charconv>
#include <cstdio>

namespace varitask::checks::detail {

std::string utf8(std::string_view cp1251) {
    return to_utf8(cp1251);
}

std::string quoted(std::string_view cp1251) {
    return "\"" + utf8(cp1251) + "\"";
}

std::string number(Real v) {
    // Negative zero compares equal to 0, so the assignment drops its sign.
    if (v == 0)
        v = 0; // no "-0"
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.12Lg", v);
    return buffer;
}

// Returns a view of the caller's characters, which must outlive it; only plain spaces are cut.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view word) {
    // `at` must not lie past the end, or the unsigned subtraction wraps around.
    if (text.size() - at < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k])
            return false;
    }
    return true;
}

Real digits_value(std::string_view digits) {
    // The leading 0 turns ",5" into "0.5", and from_chars expects "." in every locale.
    std::string s = "0";
    for (char c : digits)
        s += is_separator(c) ? '.' : c;
    Real v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace varitask::checks::detail
