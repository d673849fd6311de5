/*
 * Cuts a windows-1251 text into tokens on demand. peek() passes blanks and style tags, then
 * classify() decides by the character it stands on and hands numbers, "<" and "&" to readers of
 * their own. Peeking again without take() gives the same token, because skip() finds nothing more
 * to pass; take() then moves to the token's `next`. Unreadable input becomes a token of kind `bad`
 * and not an exception, so the parser decides when to report it.
 */
#include "checks/shown_scanner.h"

#include <string>
#include <utility>

namespace varitask::checks::detail {

/// Blanks, "&nbsp;" and the tags that only style the text.
void Scanner::skip() {
    // Each entry includes its ">", so "<b>" does not match the start of "<br>", which has to reach
    // angle_at().
    static const char *const styles[] = {"<b>",      "</b>",      "<i>",  "</i>",
                                         "<strong>", "</strong>", "<em>", "</em>"};
    for (;;) {
        if (i_ >= t_.size())
            return;
        char c = t_[i_];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\xA0') {
            ++i_;
            continue;
        }
        if (starts_with_nocase(t_, i_, "&nbsp;")) {
            i_ += 6;
            continue;
        }
        // These tags change state as well as position: underline_ must be right before the
        // following "<" or ">" is classified. It is a single flag, so one "</u>" ends the
        // underlining however many "<u>" came before.
        if (starts_with_nocase(t_, i_, "<u>") || starts_with_nocase(t_, i_, "</u>")) {
            // In "</u>" the second character is "/", which gives false and so the longer step of
            // 4.
            underline_ = t_[i_ + 1] == 'u' || t_[i_ + 1] == 'U';
            i_ += underline_ ? 3 : 4;
            continue;
        }
        bool styled = false;
        for (const char *tag : styles)
            if (starts_with_nocase(t_, i_, tag)) {
                i_ += std::char_traits<char>::length(tag);
                styled = true;
                break;
            }
        if (!styled)
            return;
    }
}

Token Scanner::peek() {
    skip();
    return classify(i_);
}

Token Scanner::make(TokenKind kind, std::size_t at, std::size_t length) {
    Token t;
    t.kind = kind;
    t.at = at;
    t.next = at + length;
    return t;
}

Token Scanner::bad(std::size_t at, std::string why) {
    Token t = make(TokenKind::bad, at, 1);
    t.why = std::move(why);
    return t;
}

// Underlining is applied in this one place, for plain signs and entities alike.
Token Scanner::relation(std::size_t at, std::size_t length, Relation plain, Relation or_equal) {
    Token t = make(TokenKind::relation, at, length);
    t.relation = underline_ ? or_equal : plain;
    return t;
}

Token Scanner::classify(std::size_t j) {
    if (j >= t_.size())
        return make(TokenKind::end, t_.size(), 0);
    char c = t_[j];
    // A separator starts a number only when a digit follows: ",5" is a number, while a lone ","
    // goes on to the stray separator message below.
    if (is_digit(c) || (is_separator(c) && j + 1 < t_.size() && is_digit(t_[j + 1])))
        return number_at(j);
    switch (c) {
    case 'x':
    case '\xF5': // the Cyrillic letter that looks like x reads as x to a pupil
        return make(TokenKind::x, j, 1);
    case '+':
        return make(TokenKind::plus, j, 1);
    case '-':
    case '\x96': // en dash
        return make(TokenKind::minus, j, 1);
    case '*':
    case '\xB7': // middle dot
        return make(TokenKind::times, j, 1);
    case '/':
        return make(TokenKind::divide, j, 1);
    case '(':
        return make(TokenKind::open, j, 1);
    case ')':
        return make(TokenKind::close, j, 1);
    case '=':
        // Both readings are the same, so an underlined "=" remains "=".
        return relation(j, 1, Relation::equal, Relation::equal);
    case '>':
        return relation(j, 1, Relation::greater, Relation::greater_equal);
    case '<':
        return angle_at(j);
    case '&':
        return entity_at(j);
    default:
        break;
    }
    if (is_separator(c))
        return bad(j, std::string("a stray \"") + c + "\" that belongs to no number");
    // char may be signed, so the Cyrillic letters from 0xC0 up must be compared as unsigned.
    unsigned char u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0xC0)
        return bad(j, "the letter \"" + utf8(std::string(1, c)) +
                          "\": only x is read (a letter or placeholder left in the text)");
    return bad(j, "the character \"" + utf8(std::string(1, c)) + "\" is not part of an equation");
}

// A separator without a digit after it ends the number: "2." gives 2 and leaves "." to the next
// token. In "1,2,3" the loop stops at the second comma, which the check after it reports.
Token Scanner::number_at(std::size_t j) {
    std::size_t k = j;
    bool point = false;
    for (; k < t_.size(); ++k) {
        if (is_digit(t_[k]))
            continue;
        if (is_separator(t_[k]) && !point && k + 1 < t_.size() && is_digit(t_[k + 1])) {
            point = true;
            continue;
        }
        break;
    }
    if (k + 1 < t_.size() && is_separator(t_[k]) && is_digit(t_[k + 1]))
        return bad(k, "a number with two decimal separators");
    Token t = make(TokenKind::number, j, k - j);
    t.value = digits_value(t_.substr(j, k - j));
    return t;
}

/// "<" is a tag, a power or the relation "less".
Token Scanner::angle_at(std::size_t j) {
    // "<sup>" and "<br" must be tried before the general tag test, which would refuse both as
    // unknown tags.
    if (starts_with_nocase(t_, j, "<sup>"))
        return power_at(j);
    if (starts_with_nocase(t_, j, "<br"))
        return bad(j, "a line break: a system is read one part at a time");
    if (j + 1 < t_.size()) {
        char n = t_[j + 1];
        bool tag_like = n == '/' || (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z');
        std::size_t close = t_.find('>', j);
        if (tag_like && close != std::string_view::npos)
            return bad(j, "the tag " + quoted(t_.substr(j, close - j + 1)) + " is not one an equation shows");
    }
    return relation(j, 1, Relation::less, Relation::less_equal);
}

Token Scanner::entity_at(std::size_t j) {
    // The names are in lower case because starts_with_nocase() lowers only the text. "&minus;"
    // returns before its relation is looked at.
    static const struct {
        const char *name;
        TokenKind kind;
        Relation relation;
    } entities[] = {{"&lt;", TokenKind::relation, Relation::less},
                    {"&gt;", TokenKind::relation, Relation::greater},
                    {"&le;", TokenKind::relation, Relation::less_equal},
                    {"&ge;", TokenKind::relation, Relation::greater_equal},
                    {"&minus;", TokenKind::minus, Relation::equal}};
    for (const auto &e : entities)
        if (starts_with_nocase(t_, j, e.name)) {
            std::size_t n = std::char_traits<char>::length(e.name);
            if (e.kind == TokenKind::minus)
                return make(TokenKind::minus, j, n);
            // An underlined "&lt;" becomes "or equal" just as "<" does; "&le;" and "&ge;" already
            // say so and stay as they are.
            Relation or_equal = e.relation == Relation::less      ? Relation::less_equal
                                : e.relation == Relation::greater ? Relation::greater_equal
                                                                  : e.relation;
            return relation(j, n, e.relation, or_equal);
        }
    return bad(j, "an HTML entity that is not part of an equation");
}

/// "<sup>" blanks, a whole number, blanks "</sup>".
Token Scanner::power_at(std::size_t j) {
    // Starts past the five characters of "<sup>".
    std::size_t k = j + 5;
    auto blanks = [&] {
        while (k < t_.size() && (t_[k] == ' ' || t_[k] == '\xA0'))
            ++k;
    };
    blanks();
    if (k < t_.size() && (t_[k] == '-' || t_[k] == '\x96'))
        return bad(k, "a negative power");
    std::size_t start = k;
    int n = 0;
    for (; k < t_.size() && is_digit(t_[k]); ++k) {
        // Tested before each further digit, so n gets no higher than 64 * 10 + 9 = 649 and cannot
        // overflow, however many digits follow. "65" leaves the loop unnoticed and is caught by
        // the second check below.
        if (n > max_degree)
            return bad(start, "a power above " + std::to_string(max_degree));
        n = n * 10 + (t_[k] - '0');
    }
    // Covers both an empty <sup> and one that starts with a letter, such as "<sup>n</sup>".
    if (k == start)
        return bad(j, "<sup> holds no whole power");
    // Stands before the </sup> test so that "1,5" gets a message of its own.
    if (k + 1 < t_.size() && is_separator(t_[k]) && is_digit(t_[k + 1]))
        return bad(start, "a power that is not a whole number");
    if (n > max_degree)
        return bad(start, "a power above " + std::to_string(max_degree));
    blanks();
    if (!starts_with_nocase(t_, k, "</sup>"))
        return bad(k, "the power holds more than a whole number, or has no </sup>");
    // The token spans both tags, 6 being the length of "</sup>": for "<sup>2</sup>" at 0, k is 6
    // and the length 12.
    Token t = make(TokenKind::power, j, k + 6 - j);
    t.power = n;
    return t;
}

} // namespace varitask::checks::detail
