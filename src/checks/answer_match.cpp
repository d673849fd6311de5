/*
 * Turns an accepted answer text into a number and decides whether that number stands for a
 * computed value. answer_value does the reading; Precision takes its rules from the flag once, in
 * its constructor, and applies them to text and number apart. A caller needs both written_fault,
 * which looks at how the text is written, and matches, which looks at the value, since neither
 * calls the other.
 */
#include "checks/answer_match.h"

#include <algorithm>
#include <cmath>

namespace varitask::checks::detail {

std::optional<Real> answer_value(std::string_view text) {
    std::string_view s = trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    while (i < s.size() && s[i] == ' ')
        ++i;
    std::size_t start = i;
    bool point = false, any_digit = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i]))
            any_digit = true;
        else if (is_separator(s[i]) && !point)
            point = true;
        else
            break;
    }
    if (!any_digit)
        return std::nullopt;
    Real v = digits_value(s.substr(start, i - start));
    // An exponent needs 1 to 5 digits: "2E" has none and is no number, and a sixth digit stays
    // unread, so the end test below refuses the text. "1,5D2" gives 150.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        bool minus_exponent = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            minus_exponent = s[i++] == '-';
        int exponent = 0, digits = 0;
        for (; i < s.size() && is_digit(s[i]) && digits < 5; ++i, ++digits)
            exponent = exponent * 10 + (s[i] - '0');
        if (digits == 0)
            return std::nullopt;
        v *= std::pow(Real(10), minus_exponent ? -exponent : exponent);
    }
    if (i != s.size())
        return std::nullopt;
    return negative ? -v : v;
}

int decimals_of(std::string_view text) {
    if (text.find_first_of("EeDd") != std::string_view::npos)
        return -1;
    std::size_t at = text.find_first_of(".,");
    if (at == std::string_view::npos)
        return 0;
    int n = 0;
    for (std::size_t k = at + 1; k < text.size() && is_digit(text[k]); ++k)
        ++n;
    return n;
}

Precision::Precision(const std::string &f) : flag(f) {
    cut = f == "n";
    whole = f == "c";
    if (!cut && !whole && !f.empty() && is_digit(f[0]))
        decimals = f[0] - '0';
}

Real Precision::tolerance(Real v) const {
    return 1e-9L * std::max<Real>(1, std::fabs(v));
}

bool Precision::matches(Real a, Real v) const {
    Real tol = tolerance(v);
    if (std::fabs(a - v) <= tol)
        return true;
    if (!cut)
        return false;
    // For v = 2/3 the answer 0.66666 is about 6.7e-6 short of v and passes, while 0.66667 lies
    // above v and fails. The test of a against 0 stops an answer of the other sign from passing
    // when v is tiny.
    if (v > 0)
        return a >= -tol && a <= v + tol && v - a < 1e-5L + tol;
    return a <= tol && a >= v - tol && a - v < 1e-5L + tol;
}

std::string Precision::written_fault(std::string_view text) const {
    int n = decimals_of(text);
    // An exponent form has no count of decimals, so it passes under every flag.
    if (n < 0)
        return "";
    if (whole && text.find_first_of(".,") != std::string_view::npos)
        return "the answer " + quoted(text) + " is not written as a whole number (precision \"c\")";
    if (cut && n > 5)
        return "the answer " + quoted(text) + " has more than 5 decimals (precision \"n\" cuts it to 5)";
    if (!cut && !whole && n > decimals)
        return "the answer " + quoted(text) + " has " + std::to_string(n) + " decimals, precision " +
               quoted(flag) + " allows " + std::to_string(decimals);
    return "";
}

std::string Precision::described() const {
    if (cut)
        return " (precision \"n\": cut to 5 decimals)";
    return "";
}

} // namespace varitask::checks::detail
