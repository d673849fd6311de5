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
    char *end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                              digits - 1).ptr;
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

std::string num_to_text(double x) { return signed_blank(x, 15); }

std::string num_to_text(float x) { return signed_blank(static_cast<double>(x), 7); }

std::string tochka(std::string_view c) {
    std::string text(c);
    std::size_t i = 0; // 0-based search position
    for (;;) {
        std::size_t p = text.find('.', i);
        if (p == std::string::npos)
            break;
        i = p + 1;
        char after = p + 1 < text.size() ? text[p + 1] : '\0';
        bool has_after = p + 1 < text.size();
        if (has_after && (after == ' ' || after == '<'))
            continue;
        if (text.compare(p + 1, 3, "bmp") == 0)
            continue;
        // At the very start there is nothing before the dot; a number written there gains its
        // leading zero as after a blank.
        if (p == 0 || text[p - 1] == ' ' || text[p - 1] == '-')
            text.replace(p, 1, "0,");
        else if (after == '.')
            text.replace(p, 2, ",");
        else
            text[p] = ',';
    }
    return text;
}

std::string vir_ch(std::string_view x_ch) {
    std::size_t n = 0;
    while (n < x_ch.size() && x_ch[n] >= '0' && x_ch[n] <= '9')
        ++n;
    return std::string(x_ch.substr(0, n));
}

} // namespace varitask
