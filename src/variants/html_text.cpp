#include "variants/html_text.h"

#include "core/cp1251.h"

#include <array>
#include <cctype>

namespace varitask {
namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The named entities a task author may write: HTML's own, and the signs of school algebra.
struct NamedEntity {
    std::string_view name;
    char32_t code;
};
constexpr NamedEntity named_entities[] = {
    {"nbsp", 0xA0},    {"lt", '<'},        {"gt", '>'},        {"amp", '&'},       {"quot", '"'},
    {"apos", '\''},    {"le", 0x2264},     {"ge", 0x2265},     {"ne", 0x2260},     {"minus", 0x2212},
    {"times", 0xD7},   {"divide", 0xF7},   {"plusmn", 0xB1},   {"middot", 0xB7},   {"deg", 0xB0},
    {"sup1", 0xB9},    {"sup2", 0xB2},     {"sup3", 0xB3},     {"frac12", 0xBD},   {"frac14", 0xBC},
    {"frac34", 0xBE},  {"radic", 0x221A},  {"infin", 0x221E},  {"asymp", 0x2248},  {"equiv", 0x2261},
    {"prop", 0x221D},  {"sum", 0x2211},    {"prod", 0x220F},   {"int", 0x222B},    {"prime", 0x2032},
    {"Prime", 0x2033}, {"ang", 0x2220},    {"perp", 0x22A5},   {"there4", 0x2234}, {"isin", 0x2208},
    {"notin", 0x2209}, {"sub", 0x2282},    {"sup", 0x2283},    {"cap", 0x2229},    {"cup", 0x222A},
    {"empty", 0x2205}, {"forall", 0x2200}, {"exist", 0x2203},  {"and", 0x2227},    {"or", 0x2228},
    {"larr", 0x2190},  {"rarr", 0x2192},   {"uarr", 0x2191},   {"darr", 0x2193},   {"harr", 0x2194},
    {"lArr", 0x21D0},  {"rArr", 0x21D2},   {"hArr", 0x21D4},   {"alpha", 0x3B1},   {"beta", 0x3B2},
    {"gamma", 0x3B3},  {"delta", 0x3B4},   {"epsilon", 0x3B5}, {"lambda", 0x3BB},  {"mu", 0x3BC},
    {"pi", 0x3C0},     {"rho", 0x3C1},     {"sigma", 0x3C3},   {"tau", 0x3C4},     {"phi", 0x3C6},
    {"omega", 0x3C9},  {"Delta", 0x394},   {"Pi", 0x3A0},      {"Sigma", 0x3A3},   {"Omega", 0x3A9},
    {"laquo", 0xAB},   {"raquo", 0xBB},    {"ndash", 0x2013},  {"mdash", 0x2014},  {"hellip", 0x2026},
    {"bull", 0x2022},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"sbquo", 0x201A}, {"bdquo", 0x201E},  {"sect", 0xA7},     {"para", 0xB6},     {"copy", 0xA9},
    {"reg", 0xAE},     {"trade", 0x2122},  {"euro", 0x20AC},   {"numero", 0x2116}, {"shy", 0xAD},
};

/// The Unicode character of each windows-1251 byte from 0x80 on (0 where it has none).
const std::array<char32_t, 128> &upper_half() {
    static const std::array<char32_t, 128> table = [] {
        std::array<char32_t, 128> t{};
        for (int b = 0x80; b <= 0xFF; ++b) {
            std::string u = to_utf8(std::string(1, static_cast<char>(b)));
            char32_t code = 0;
            if (u.size() == 2)
                code = (static_cast<unsigned char>(u[0]) & 0x1F) << 6 |
                       (static_cast<unsigned char>(u[1]) & 0x3F);
            else if (u.size() == 3)
                code = (static_cast<unsigned char>(u[0]) & 0x0F) << 12 |
                       (static_cast<unsigned char>(u[1]) & 0x3F) << 6 |
                       (static_cast<unsigned char>(u[2]) & 0x3F);
            t[b - 0x80] = code == 0xFFFD ? 0 : code;
        }
        return t;
    }();
    return table;
}

/// Past the end of a quoted value that starts at text[at] (its quote), or npos when it is open.
std::size_t past_quote(std::string_view text, std::size_t at) {
    std::size_t close = text.find(text[at], at + 1);
    return close == std::string_view::npos ? close : close + 1;
}

} // namespace

std::string HtmlTag::attribute(std::string_view name) const {
    for (const auto &[key, value] : attributes)
        if (key == name)
            return value;
    return {};
}

bool starts_tag(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at] != '<')
        return false;
    char next = text[at + 1];
    return letter(next) || next == '!' || next == '?' ||
           (next == '/' && at + 2 < text.size() && letter(text[at + 2]));
}

HtmlTag read_tag(std::string_view text, std::size_t at) {
    HtmlTag tag;
    constexpr std::size_t open = std::string_view::npos;
    if (text.compare(at, 4, "<!--") == 0) {
        tag.name.assign(1, '!'); // (a literal here trips a false -Wrestrict of g++ 12)
        std::size_t close = text.find("-->", at + 4);
        tag.end = close == open ? open : close + 3;
        return tag;
    }
    if (text[at + 1] == '!' || text[at + 1] == '?') {
        tag.name = std::string(1, text[at + 1]);
        std::size_t close = text.find('>', at);
        tag.end = close == open ? open : close + 1;
        return tag;
    }
    std::size_t i = at + 1;
    if (text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    while (i < text.size() && !space(text[i]) && text[i] != '/' && text[i] != '>')
        tag.name += lower(text[i++]);
    while (i < text.size()) {
        while (i < text.size() && (space(text[i]) || text[i] == '/'))
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        std::string name;
        do
            name += lower(text[i++]);
        while (i < text.size() && !space(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=');
        while (i < text.size() && space(text[i]))
            ++i;
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && space(text[i]))
                ++i;
            if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
                std::size_t end = past_quote(text, i);
                if (end == open)
                    return tag; // the text ends inside the value
                value = std::string(text.substr(i + 1, end - i - 2));
                i = end;
            } else {
                std::size_t v = i;
                while (i < text.size() && !space(text[i]) && text[i] != '>')
                    ++i;
                value = std::string(text.substr(v, i - v));
            }
        }
        tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    return tag;
}

bool decode_entity(std::string_view text, std::size_t at, char32_t &code, std::size_t &length) {
    std::size_t semi = text.find(';', at);
    if (semi == std::string_view::npos || semi - at > 10)
        return false;
    std::string_view name = text.substr(at + 1, semi - at - 1);
    length = semi - at + 1;
    for (const NamedEntity &e : named_entities)
        if (name == e.name) {
            code = e.code;
            return true;
        }
    if (name.size() < 2 || name[0] != '#')
        return false;
    bool hex = name[1] == 'x' || name[1] == 'X';
    if (hex && name.size() < 3)
        return false;
    char32_t value = 0;
    for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(name[k]);
        int digit = std::isdigit(c)           ? c - '0'
                    : hex && std::isxdigit(c) ? lower(static_cast<char>(c)) - 'a' + 10
                                              : -1;
        if (digit < 0)
            return false;
        if (value <= 0x10FFFF)
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // As a browser: no character, a surrogate or beyond Unicode reads as the replacement character.
    code = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? 0xFFFD : value;
    return true;
}

bool cp1251_byte(char32_t code, char &byte) {
    if (code < 0x80) {
        byte = static_cast<char>(code);
        return true;
    }
    const std::array<char32_t, 128> &upper = upper_half();
    for (std::size_t k = 0; k < upper.size(); ++k)
        if (upper[k] == code) {
            byte = static_cast<char>(0x80 + k);
            return true;
        }
    return false;
}

std::string text_lt_escaped(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<' && !starts_tag(html, i))
            out += "&lt;";
        else
            out += html[i];
    }
    return out;
}

} // namespace varitask
