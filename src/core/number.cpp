#include "core/number.h"

#include "core/number_text.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace varitask {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

/// Reads the numeric prefix into a clean "[-]digits[.digits][e[-]digits]" text; returns how many
/// characters of `text` it consumed (0 when there is no number).
std::size_t scan_number(std::string_view text, std::string &clean) {
    std::size_t i = 0;
    auto skip_blanks = [&] {
        while (i < text.size() && is_blank(text[i]))
            ++i;
    };
    skip_blanks();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-')
            clean += '-';
        ++i;
    }
    bool point = false;
    bool digits = false;
    std::size_t end = 0;
    for (;;) {
        skip_blanks();
        if (i >= text.size())
            break;
        char c = text[i];
        if (is_digit(c)) {
            clean += c;
            digits = true;
            ++i;
            end = i;
        } else if (c == '.' && !point) {
            clean += '.';
            point = true;
            ++i;
            if (digits)
                end = i;
        } else {
            break;
        }
    }
    if (!digits) {
        clean.clear();
        return 0;
    }
    // Exponent: "E" or "D", an optional sign and at least one digit.
    std::size_t j = i;
    if (j < text.size() && (text[j] == 'E' || text[j] == 'D')) {
        ++j;
        std::string exponent = "e";
        while (j < text.size() && is_blank(text[j]))
            ++j;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            exponent += text[j++];
        bool exponent_digits = false;
        for (;;) {
            while (j < text.size() && is_blank(text[j]))
                ++j;
            if (j < text.size() && is_digit(text[j])) {
                exponent += text[j++];
                exponent_digits = true;
            } else {
                break;
            }
        }
        if (exponent_digits) {
            clean += exponent;
            end = j;
        }
    }
    return end;
}

} // namespace

double text_to_number(std::string_view text) {
    std::string clean;
    if (scan_number(text, clean) == 0)
        return 0.0;
    // The point is "." whatever the regional settings are (a window toolkit sets them from the
    // environment), so the conversion runs in the "C" locale.
    static const locale_t c_numeric = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    return strtod_l(clean.c_str(), nullptr, c_numeric);
}

bool is_number_text(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && is_blank(text[last - 1]))
        --last;
    std::string_view core = text.substr(first, last - first);
    if (core.empty())
        return false;
    // No blanks inside a field that counts as a number.
    for (char c : core)
        if (is_blank(c))
            return false;
    std::string clean;
    return scan_number(core, clean) == core.size();
}

std::string number_field_form(std::string_view text) {
    std::string form = num_to_text(text_to_number(text));
    std::string sign = form[0] == '-' ? "-" : "";
    std::string digits = form.substr(1);
    return sign + (digits[0] == '.' ? "0" : "") + digits;
}

} // namespace varitask
