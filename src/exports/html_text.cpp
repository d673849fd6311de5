/*
 * Turns windows-1251 HTML fragments into plain text and finds the image tags in them. plain_text
 * walks its input once: at a tag it uses tag_end and tag_name, at an "&" decode_entity, and for an
 * image image_tags and find_picture, which lead to the picture's formula or, failing that, to its
 * file name in brackets. starts_tag settles for plain_text and text_lt_escaped alike whether a "<"
 * opens a tag or is a less-than sign, so the two agree. The scanners go byte by byte, which suits
 * a single-byte encoding; xml_text is the step that leaves it for UTF-8.
 */
#include "exports/html_text.h"

#include "core/cp1251.h"

#include <cctype>

namespace varitask {
namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// `word` must be given in lower case, since only the text's side is lowered. `at` may equal the
// text's size but not pass it, or the unsigned subtraction would wrap around.
bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i])
            return false;
    return true;
}

/// The end of the tag that starts at `at` (just past its ">"), quotes respected; npos when open.
std::size_t tag_end(std::string_view text, std::size_t at) {
    // Holds the quote that opened the current value, so a ">" or the other kind of quote inside is
    // passed over: in alt="a>b" the ">" does not end the tag.
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

struct Attribute {
    std::string name, value;
};

/// The attributes of a tag's text between its name and its ">".
std::vector<Attribute> attributes(std::string_view body) {
    std::vector<Attribute> result;
    std::size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && (space(body[i]) || body[i] == '/'))
            ++i;
        std::size_t start = i;
        while (i < body.size() && !space(body[i]) && body[i] != '=' && body[i] != '>')
            ++i;
        // No name could be read, so a stray "=" or ">" stands here; without the step over it the
        // loop would never advance.
        if (start == i) {
            ++i;
            continue;
        }
        Attribute a;
        for (std::size_t k = start; k < i; ++k)
            a.name += lower(body[k]);
        while (i < body.size() && space(body[i]))
            ++i;
        if (i < body.size() && body[i] == '=') {
            ++i;
            while (i < body.size() && space(body[i]))
                ++i;
            if (i < body.size() && (body[i] == '\'' || body[i] == '"')) {
                char quote = body[i++];
                std::size_t close = body.find(quote, i);
                if (close == std::string_view::npos)
                    close = body.size();
                a.value = std::string(body.substr(i, close - i));
                // With an unclosed quote this is body.size() + 1, which still ends the loop
                // because every test is `i < body.size()`.
                i = close + 1;
            } else {
                std::size_t v = i;
                while (i < body.size() && !space(body[i]) && body[i] != '>')
                    ++i;
                a.value = std::string(body.substr(v, i - v));
            }
        }
        result.push_back(std::move(a));
    }
    return result;
}

/// The name of a tag (lower case, without "/"), the tag starting at `at` with "<".
std::string tag_name(std::string_view text, std::size_t at, std::size_t end) {
    std::size_t i = at + 1;
    if (i < end && text[i] == '/')
        ++i;
    std::string name;
    while (i < end && std::isalnum(static_cast<unsigned char>(text[i])))
        name += lower(text[i++]);
    return name;
}

} // namespace

// `at` is the place of the "&". `length` counts from it through the ";" (6 for "&nbsp;") and means
// something only when the result is true, while `out` is appended to, not replaced.
bool decode_entity(std::string_view text, std::size_t at, std::string &out, std::size_t &length) {
    std::size_t semi = text.find(';', at);
    if (semi == std::string_view::npos || semi - at > 10)
        return false;
    std::string_view name = text.substr(at + 1, semi - at - 1);
    length = semi - at + 1;
    static const struct {
        std::string_view name, text;
    } named[] = {{"nbsp", " "}, {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto &e : named)
        if (name == e.name) {
            out += e.text;
            return true;
        }
    if (name.size() >= 2 && name[0] == '#') {
        long code = 0;
        bool hex = name[1] == 'x' || name[1] == 'X';
        for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
            int digit = std::isdigit(static_cast<unsigned char>(name[k])) ? name[k] - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(name[k]))
                            ? lower(name[k]) - 'a' + 10
                            : -1;
            // Testing before the multiplication keeps `code` small enough for a 32-bit long
            // however many digits follow. A last digit may still carry it past 0x10FFFF; such a
            // value ends as "?" below.
            if (digit < 0 || code > 0x10FFFF)
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }
        if (code < 128 && code >= 32) {
            out += static_cast<char>(code);
            return true;
        }
        // Stays empty for control codes and for codes from 0x10000 up, which then become "?".
        // Others are built as UTF-8 for to_cp1251: "&#1078;" is 0x436, giving the bytes D0 B6.
        std::string utf8;
        if (code >= 0x80 && code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code >= 0x800 && code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
        try {
            out += utf8.empty() ? std::string("?") : to_cp1251(utf8);
        } catch (...) {
            out += '?'; // a character windows-1251 cannot write
        }
        return true;
    }
    return false;
}

// The next character decides: "x<5" and "x< y" hold a less-than sign, while "x<y" counts as a tag
// because a letter follows. A "<" at the very end is never a tag.
bool starts_tag(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at] != '<')
        return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    char next = text[at + 1];
    return letter(next) || next == '!' || next == '?' ||
           (next == '/' && at + 2 < text.size() && letter(text[at + 2]));
}

// Existing entities and real tags pass through unchanged, as "&" is not touched here.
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

std::vector<ImageTag> image_tags(std::string_view html) {
    std::vector<ImageTag> tags;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        // The character after "img" has to end the name, so that a longer name with the same
        // beginning is not taken for an image.
        if (!starts_with_nocase(html, at + 1, "img") || at + 4 >= html.size() ||
            !(space(html[at + 4]) || html[at + 4] == '>' || html[at + 4] == '/')) {
            ++at;
            continue;
        }
        std::size_t end = tag_end(html, at);
        // An image tag that is never closed ends the scan; those found before it are still
        // returned.
        if (end == std::string_view::npos)
            break;
        ImageTag tag{at, end, {}, false};
        // The body lies between the name and the ">", which stands at end - 1. When ">" follows
        // the name directly, end is at + 5 and the body is empty.
        for (const Attribute &a : attributes(html.substr(at + 4, end - 1 - (at + 4)))) {
            if (a.name == "src")
                tag.src = a.value;
            else if (a.name == "align") {
                std::string value;
                for (char c : a.value)
                    value += lower(c);
                tag.middle = value == "absmiddle" || value == "middle";
            }
        }
        tags.push_back(std::move(tag));
        at = end;
    }
    return tags;
}

// Only `src` is normalised, so ".\pics\a.bmp" matches a picture stored as "pics/a.bmp", case
// included. The result points into v.pictures and holds only while that container is unchanged.
const PictureFile *find_picture(const Variant &v, std::string_view src) {
    std::string name(src);
    for (char &c : name)
        if (c == '\\')
            c = '/';
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    for (const PictureFile &p : v.pictures)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::string plain_text(std::string_view html, const Variant *v) {
    std::string out;
    // Every blank passes through here, so runs shrink to one space and none is put at the start.
    auto blank = [&out] {
        if (!out.empty() && out.back() != ' ')
            out += ' ';
    };
    std::size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '<' && starts_tag(html, i)) {
            std::size_t end = tag_end(html, i);
            // An unclosed tag swallows the rest of the text.
            if (end == std::string_view::npos)
                end = html.size();
            std::string name = tag_name(html, i, end);
            bool closing = i + 1 < html.size() && html[i + 1] == '/';
            if (name == "img") {
                std::vector<ImageTag> tag = image_tags(html.substr(i, end - i));
                std::string src = tag.empty() ? std::string() : tag.front().src;
                // Without a picture only the last part of the path is shown: "pics/a.bmp" becomes
                // "[a.bmp]".
                std::size_t slash = src.find_last_of('/');
                const PictureFile *picture = v ? find_picture(*v, src) : nullptr;
                out += picture ? formula_text(*picture)
                               : "[" + (slash == std::string::npos ? src : src.substr(slash + 1)) + "]";
            } else if (name == "sup" && !closing) {
                out += '^';
            } else if (name == "br" || name == "p" || name == "div" || name == "li" || name == "tr" ||
                       name == "td" || name == "th" || (name.size() == 2 && name[0] == 'h')) {
                // Opening and closing tags both ask for a blank, so neighbouring cells "a" and "b"
                // come out as "a b" and not "ab".
                blank();
            }
            i = end;
        } else if (c == '&') {
            std::size_t length = 0;
            std::string decoded;
            if (decode_entity(html, i, decoded, length)) {
                // Decoded spaces go through blank() too, so several "&nbsp;" in a row leave one
                // space.
                for (char d : decoded)
                    d == ' ' ? blank() : void(out += d);
                i += length;
            } else {
                out += c;
                ++i;
            }
        } else {
            // Without the cast, windows-1251 letters, negative where char is signed, would count
            // as control characters and be lost.
            if (space(c) || static_cast<unsigned char>(c) < 32)
                blank();
            else
                out += c;
            ++i;
        }
    }
    std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    std::size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

// Drops the control characters XML 1.0 forbids, keeping tab and line breaks. "&" and "<" are not
// escaped here.
std::string xml_text(std::string_view cp1251) {
    std::string utf8 = to_utf8(cp1251);
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so this test cannot cut one
        // apart.
        if (u < 32 && c != '\t' && c != '\n' && c != '\r')
            continue;
        out += c;
    }
    return out;
}

} // namespace varitask
