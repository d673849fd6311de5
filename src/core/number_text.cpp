#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace varitask {
namespace {

/// Writes |x| rounded to `digits` significant digits in the signed-blank form.
std::string signed_blank(double x, int digits) {
    if (std::isnan(x))
        return " NaN";
    if (std::isinf(x))
        return x < 0 ? "-Inf" : " Inf";
    std::string sign = std::signbit(x) && x != 0.0 ? "-" : " ";
    if (x == 0.0)
        return " 0";
    // The scientific form rounds correctly to the wanted digits and tells the decimal exponent
    // after rounding; unlike printf it writes "." whatever the regional settings are.
    char buffer[64];
    char *end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific, digits - 1)
            .ptr;
    std::string text(buffer, end);
    std::size_t e_at = text.find('e');
    int exponent = std::atoi(text.c_str() + e_at + 1);
    std::string mantissa;
    for (std::size_t i = 0; i < e_at; ++i)
        if (text[i] != '.')
            mantissa += text[i];
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out = sign;
    if (exponent >= digits || exponent < -4) {
        out += mantissa[0];
        if (mantissa.size() > 1)
            out += "." + mantissa.substr(1);
        char exp_text[16];
        std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp_text;
    }
    if (exponent < 0)
        return out + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (mantissa.size() <= whole)
        return out + mantissa + std::string(whole - mantissa.size(), '0');
    return out + mantissa.substr(0, whole) + "." + mantissa.substr(whole);
}

} // namespace

std::string num_to_text(double x) {
    return signed_blank(x, 15);
}

std::string num_to_text(float x) {
    return signed_blank(static_cast<double>(x), 7);
}

std::string tochka(std::string_view c) {
    // One pass: what stands before a point is the text written so far, what follows it is
    // still the input as given.
    std::string out;
    out.reserve(c.size() + c.size() / 8);
    for (std::size_t j = 0; j < c.size(); ++j) {
        if (c[j] != '.') {
            out += c[j];
            continue;
        }
        bool has_after = j + 1 < c.size();
        char after = has_after ? c[j + 1] : '\0';
        if ((has_after && (after == ' ' || after == '<')) || c.compare(j + 1, 3, "bmp") == 0) {
            out += '.';
            continue;
        }
        // At the very start there is nothing before the dot; a number written there gains its
        // leading zero as after a blank.
        if (out.empty() || out.back() == ' ' || out.back() == '-') {
            out += "0,";
        } else {
            out += ',';
            if (after == '.')
                ++j; // ".." is one comma
        }
    }
    return out;
}

std::string vir_ch(std::string_view x_ch) {
    std::size_t n = 0;
    while (n < x_ch.size() && x_ch[n] >= '0' && x_ch[n] <= '9')
        ++n;
    return std::string(x_ch.substr(0, n));
}

/// The number text without its sign blank: 7 gives "7".
std::string plain_number(double value) {
    std::string text = num_to_text(value);
    return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

std::string without_blanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

std::string unsigned_text(const std::string &number_text) {
    return !number_text.empty() && number_text[0] == ' ' ? number_text.substr(1) : number_text;
}

} // namespace varitask
