#include "checks/shown_equation.h"

#include "core/cp1251.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace varitask::checks {
namespace {

using Real = long double;
constexpr Real inf = std::numeric_limits<Real>::infinity();
constexpr int max_degree = 64;

// ---------------------------------------------------------------------------------------------
// Small text helpers

std::string utf8(std::string_view cp1251) {
    return to_utf8(cp1251);
}

std::string quoted(std::string_view cp1251) {
    return "\"" + utf8(cp1251) + "\"";
}

std::string number(Real v) {
    if (v == 0)
        v = 0; // no "-0"
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.12Lg", v);
    return buffer;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view word) {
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

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_separator(char c) {
    return c == '.' || c == ',';
}

/// Digits with one decimal separator ("12", "0,5", ",5", "2.") as a value, "." or "," alike.
Real digits_value(std::string_view digits) {
    std::string s = "0";
    for (char c : digits)
        s += is_separator(c) ? '.' : c;
    Real v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

const std::string &no_solution() {
    static const std::string t = cp("нет решения");
    return t;
}

const std::string &any_number() {
    static const std::string t = cp("любое число");
    return t;
}

/// An answer text as a number: blanks, a sign, blanks, digits with one "." or ",", an exponent
/// ("E" or "D"), blanks; nothing else.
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

/// The digits after the decimal separator of an answer text; -1 for an exponent form.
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

// ---------------------------------------------------------------------------------------------
// The polynomial being read. Each coefficient carries the sum of the magnitudes of what made it,
// so that one which cancels to rounding noise ("0,1x+0,2x-0,3x") can be told from one that does
// not, and the reading ends with exact zeros.

struct Work {
    std::vector<Real> c, m;

    int degree_bound() const { return static_cast<int>(c.size()) - 1; }
};

Work constant(Real v) {
    return {{v}, {std::fabs(v)}};
}
Work the_x() {
    return {{0, 1}, {0, 1}};
}

Work add(Work a, const Work &b) {
    if (a.c.size() < b.c.size()) {
        a.c.resize(b.c.size(), 0);
        a.m.resize(b.c.size(), 0);
    }
    for (std::size_t k = 0; k < b.c.size(); ++k) {
        a.c[k] += b.c[k];
        a.m[k] += b.m[k];
    }
    return a;
}

Work negated(Work a) {
    for (Real &v : a.c)
        v = -v;
    return a;
}

Work multiplied(const Work &a, const Work &b) {
    if (a.c.empty() || b.c.empty())
        return {};
    Work r;
    r.c.assign(a.c.size() + b.c.size() - 1, 0);
    r.m.assign(r.c.size(), 0);
    for (std::size_t i = 0; i < a.c.size(); ++i)
        for (std::size_t j = 0; j < b.c.size(); ++j) {
            r.c[i + j] += a.c[i] * b.c[j];
            r.m[i + j] += a.m[i] * b.m[j];
        }
    return r;
}

Polynomial finished(const Work &w) {
    Polynomial p;
    p.coef = w.c;
    for (std::size_t k = 0; k < p.coef.size(); ++k)
        if (std::fabs(p.coef[k]) <= 1e-16L * w.m[k])
            p.coef[k] = 0;
    while (!p.coef.empty() && p.coef.back() == 0)
        p.coef.pop_back();
    return p;
}

// ---------------------------------------------------------------------------------------------
// The reader: a scanner of the shown text's pieces and a descent over sides, terms and factors.

enum class Kind { number, x, plus, minus, times, divide, open, close, power, relation, end, bad };

struct Token {
    Kind kind = Kind::end;
    std::size_t at = 0, next = 0; ///< 0-based start, and where the text goes on after it
    Real value = 0;               ///< number
    int power = 0;                ///< power
    Relation relation = Relation::equal;
    std::string why; ///< bad
};

struct Failure {
    std::size_t at;
    std::string why;
};

class Reader {
public:
    explicit Reader(std::string_view text) : t_(text) {}

    ShownEquation read() {
        ShownEquation e;
        e.text = std::string(t_);
        try {
            Work left = side();
            Token t = peek();
            if (t.kind != Kind::relation)
                fail_unexpected(t, "no relation sign (=, <, >) after the left side");
            take(t);
            e.relation = t.relation;
            right_side_ = true;
            Work right = side();
            t = peek();
            if (t.kind == Kind::relation)
                fail(t.at, "a second relation sign: one equation or inequality at a time");
            if (t.kind != Kind::end)
                fail_unexpected(t, "the right side ends here");
            e.poly = finished(add(left, negated(right)));
        } catch (const Failure &f) {
            std::string rest = utf8(t_.substr(std::min(f.at, t_.size()), 12));
            e.error = "the shown text " + quoted(t_) + " cannot be read at character " +
                      std::to_string(f.at + 1) + (rest.empty() ? " (its end)" : " (\"" + rest + "\")") +
                      ": " + f.why;
            e.poly = {};
        }
        return e;
    }

private:
    [[noreturn]] void fail(std::size_t at, std::string why) { throw Failure{at, std::move(why)}; }

    [[noreturn]] void fail_unexpected(const Token &t, const std::string &otherwise) {
        switch (t.kind) {
        case Kind::bad:
            fail(t.at, t.why);
        case Kind::close:
            fail(t.at, "a \")\" that closes no group");
        case Kind::end:
            fail(t.at, otherwise);
        default:
            fail(t.at, "unexpected here: " + otherwise);
        }
    }

    /// Blanks, "&nbsp;" and the tags that only style the text.
    void skip() {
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
            if (starts_with_nocase(t_, i_, "<u>") || starts_with_nocase(t_, i_, "</u>")) {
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

    Token peek() {
        skip();
        return classify(i_);
    }

    void take(const Token &t) { i_ = t.next; }

    Token make(Kind kind, std::size_t at, std::size_t length) {
        Token t;
        t.kind = kind;
        t.at = at;
        t.next = at + length;
        return t;
    }

    Token bad(std::size_t at, std::string why) {
        Token t = make(Kind::bad, at, 1);
        t.why = std::move(why);
        return t;
    }

    Token relation(std::size_t at, std::size_t length, Relation plain, Relation or_equal) {
        Token t = make(Kind::relation, at, length);
        t.relation = underline_ ? or_equal : plain;
        return t;
    }

    Token classify(std::size_t j) {
        if (j >= t_.size())
            return make(Kind::end, t_.size(), 0);
        char c = t_[j];
        if (is_digit(c) || (is_separator(c) && j + 1 < t_.size() && is_digit(t_[j + 1])))
            return number_at(j);
        switch (c) {
        case 'x':
        case '\xF5': // the Cyrillic letter that looks like x reads as x to a pupil
            return make(Kind::x, j, 1);
        case '+':
            return make(Kind::plus, j, 1);
        case '-':
        case '\x96': // en dash
            return make(Kind::minus, j, 1);
        case '*':
        case '\xB7': // middle dot
            return make(Kind::times, j, 1);
        case '/':
            return make(Kind::divide, j, 1);
        case '(':
            return make(Kind::open, j, 1);
        case ')':
            return make(Kind::close, j, 1);
        case '=':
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
        unsigned char u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0xC0)
            return bad(j, "the letter \"" + utf8(std::string(1, c)) +
                              "\": only x is read (a letter or placeholder left in the text)");
        return bad(j, "the character \"" + utf8(std::string(1, c)) + "\" is not part of an equation");
    }

    Token number_at(std::size_t j) {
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
        Token t = make(Kind::number, j, k - j);
        t.value = digits_value(t_.substr(j, k - j));
        return t;
    }

    /// "<" is a tag, a power or the relation "less".
    Token angle_at(std::size_t j) {
        if (starts_with_nocase(t_, j, "<sup>"))
            return power_at(j);
        if (starts_with_nocase(t_, j, "<br"))
            return bad(j, "a line break: a system is read one part at a time");
        if (j + 1 < t_.size()) {
            char n = t_[j + 1];
            bool tag_like = n == '/' || (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z');
            std::size_t close = t_.find('>', j);
            if (tag_like && close != std::string_view::npos)
                return bad(j, "the tag " + quoted(t_.substr(j, close - j + 1)) +
                                  " is not one an equation shows");
        }
        return relation(j, 1, Relation::less, Relation::less_equal);
    }

    Token entity_at(std::size_t j) {
        static const struct {
            const char *name;
            Kind kind;
            Relation relation;
        } entities[] = {{"&lt;", Kind::relation, Relation::less},
                        {"&gt;", Kind::relation, Relation::greater},
                        {"&le;", Kind::relation, Relation::less_equal},
                        {"&ge;", Kind::relation, Relation::greater_equal},
                        {"&minus;", Kind::minus, Relation::equal}};
        for (const auto &e : entities)
            if (starts_with_nocase(t_, j, e.name)) {
                std::size_t n = std::char_traits<char>::length(e.name);
                if (e.kind == Kind::minus)
                    return make(Kind::minus, j, n);
                Relation or_equal = e.relation == Relation::less      ? Relation::less_equal
                                    : e.relation == Relation::greater ? Relation::greater_equal
                                                                      : e.relation;
                return relation(j, n, e.relation, or_equal);
            }
        return bad(j, "an HTML entity that is not part of an equation");
    }

    /// "<sup>" blanks, a whole number, blanks "</sup>".
    Token power_at(std::size_t j) {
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
            if (n > max_degree)
                return bad(start, "a power above " + std::to_string(max_degree));
            n = n * 10 + (t_[k] - '0');
        }
        if (k == start)
            return bad(j, "<sup> holds no whole power");
        if (k + 1 < t_.size() && is_separator(t_[k]) && is_digit(t_[k + 1]))
            return bad(start, "a power that is not a whole number");
        if (n > max_degree)
            return bad(start, "a power above " + std::to_string(max_degree));
        blanks();
        if (!starts_with_nocase(t_, k, "</sup>"))
            return bad(k, "the power holds more than a whole number, or has no </sup>");
        Token t = make(Kind::power, j, k + 6 - j);
        t.power = n;
        return t;
    }

    Work side() {
        Work sum;
        bool first = true;
        for (;;) {
            Token t = peek();
            bool negative = false, signed_term = false;
            while (t.kind == Kind::plus || t.kind == Kind::minus) { // "+-" is minus, "--" plus
                negative ^= t.kind == Kind::minus;
                signed_term = true;
                take(t);
                t = peek();
            }
            if (!first && !signed_term)
                return sum;
            Work term = product();
            sum = add(sum, negative ? negated(term) : term);
            first = false;
        }
    }

    Work product() {
        Work p = factor();
        for (;;) {
            Token t = peek();
            if (t.kind == Kind::x || t.kind == Kind::open) {
                p = times(p, factor(), t.at);
            } else if (t.kind == Kind::times) {
                take(t);
                p = times(p, signed_factor(), t.at);
            } else if (t.kind == Kind::divide) {
                take(t);
                Work d = finished_constant(signed_factor(), t.at);
                for (std::size_t k = 0; k < p.c.size(); ++k) {
                    p.c[k] /= d.c[0];
                    p.m[k] /= std::fabs(d.c[0]);
                }
            } else if (t.kind == Kind::number) {
                fail(t.at, "a number right after x, a group or a power: no sign joins them");
            } else {
                return p;
            }
        }
    }

    Work times(const Work &a, const Work &b, std::size_t at) {
        if (a.degree_bound() + b.degree_bound() > max_degree)
            fail(at, "a degree above " + std::to_string(max_degree));
        return multiplied(a, b);
    }

    /// A divisor: a constant that is not 0.
    Work finished_constant(const Work &d, std::size_t at) {
        Polynomial p = finished(d);
        if (p.degree() > 0)
            fail(at, "a division by an expression in x");
        if (p.degree() < 0)
            fail(at, "a division by 0");
        return constant(p.coef[0]);
    }

    Work signed_factor() {
        Token t = peek();
        bool negative = false;
        while (t.kind == Kind::plus || t.kind == Kind::minus) {
            negative ^= t.kind == Kind::minus;
            take(t);
            t = peek();
        }
        Work f = factor();
        return negative ? negated(f) : f;
    }

    Work factor() {
        Token t = peek();
        Work base;
        switch (t.kind) {
        case Kind::number:
            take(t);
            base = constant(t.value);
            break;
        case Kind::x:
            take(t);
            base = the_x();
            break;
        case Kind::open: {
            take(t);
            base = side();
            Token close = peek();
            if (close.kind != Kind::close)
                fail_unexpected(close, "the group opened at character " + std::to_string(t.at + 1) +
                                           " is not closed");
            take(close);
            break;
        }
        case Kind::close:
            fail(t.at, "a \")\" where a number, x or a group should stand (an empty group?)");
        case Kind::power:
            fail(t.at, "a power with nothing before it");
        case Kind::relation:
            fail(t.at, right_side_ ? "a second relation sign"
                                   : "a number, x or a group should stand here, not the relation sign");
        case Kind::end:
            fail(t.at, right_side_ ? "the right side is empty or ends with a sign"
                                   : "the text ends where a number, x or a group should follow");
        case Kind::bad:
            fail(t.at, t.why);
        default:
            fail(t.at, "a sign with nothing before it");
        }
        for (Token p = peek(); p.kind == Kind::power; p = peek()) {
            take(p);
            if (base.degree_bound() * p.power > max_degree)
                fail(p.at, "a degree above " + std::to_string(max_degree));
            Work r = constant(1);
            for (int k = 0; k < p.power; ++k)
                r = multiplied(r, base);
            base = r;
        }
        return base;
    }

    std::string_view t_;
    std::size_t i_ = 0;
    bool underline_ = false;
    bool right_side_ = false;
};

// ---------------------------------------------------------------------------------------------
// Real roots of a polynomial of degree 1 or 2, sorted, with their multiplicity.

struct Root {
    Real value;
    int multiplicity;
};

std::vector<Root> real_roots(const Polynomial &p) {
    if (p.degree() == 1)
        return {{-p.at(0) / p.at(1), 1}};
    if (p.degree() != 2)
        return {};
    Real a = p.at(2), b = p.at(1), c = p.at(0);
    Real d = b * b - 4 * a * c;
    if (std::fabs(d) <= 1e-15L * (b * b + 4 * std::fabs(a * c)))
        d = 0;
    if (d < 0)
        return {};
    if (d == 0)
        return {{-b / (2 * a), 2}};
    Real q = -(b + std::copysign(std::sqrt(d), b)) / 2; // no cancellation in either root
    Real r1 = q / a, r2 = c / q;
    if (r1 > r2)
        std::swap(r1, r2);
    return {{r1, 1}, {r2, 1}};
}

std::string roots_described(const Polynomial &p, const std::vector<Root> &roots) {
    if (p.degree() < 0)
        return "it holds for every x";
    if (roots.empty())
        return "it has no real root";
    if (roots.size() == 1)
        return (roots[0].multiplicity == 2 ? "its double root is " : "its root is ") + number(roots[0].value);
    return "its roots are " + number(roots[0].value) + " and " + number(roots[1].value);
}

// ---------------------------------------------------------------------------------------------
// Matching an answer under its precision flag.

struct Precision {
    std::string flag;
    bool cut = false;   ///< "n": cut, not rounded, to 5 decimals
    bool whole = false; ///< "c"
    int decimals = 0;   ///< a digit d (an empty flag or another letter counts as 0)

    explicit Precision(const std::string &f) : flag(f) {
        cut = f == "n";
        whole = f == "c";
        if (!cut && !whole && !f.empty() && is_digit(f[0]))
            decimals = f[0] - '0';
    }

    Real tolerance(Real v) const { return 1e-9L * std::max<Real>(1, std::fabs(v)); }

    bool matches(Real a, Real v) const {
        Real tol = tolerance(v);
        if (std::fabs(a - v) <= tol)
            return true;
        if (!cut)
            return false;
        if (v > 0)
            return a >= -tol && a <= v + tol && v - a < 1e-5L + tol;
        return a <= tol && a >= v - tol && a - v < 1e-5L + tol;
    }

    /// Empty when the answer text is written as the flag asks.
    std::string written_fault(std::string_view text) const {
        int n = decimals_of(text);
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

    std::string described() const {
        if (cut)
            return " (precision \"n\": cut to 5 decimals)";
        return "";
    }
};

/// What a rule asks of the roots, in words, for messages.
std::string rule_words(const std::string &rule) {
    if (rule == "p")
        return "rule \"p\" asks for the larger root, positive";
    if (rule == "b")
        return "rule \"b\" asks for the larger root";
    if (rule == "m")
        return "rule \"m\" asks for the smaller root";
    if (rule == "s")
        return "rule \"s\" asks for the sum of the roots";
    return "rule " + quoted(rule) + " asks for a root";
}

/// The fault of a number answer against the roots, or empty.
std::string number_fault(const Polynomial &p, const std::vector<Root> &roots, const AcceptedAnswer &a,
                         Real value) {
    Precision precision(a.precision);
    std::string shown = "the answer " + quoted(a.answer);
    if (p.degree() < 0)
        return a.restricted ? ""
                            : shown + " is a number, but it holds for every x: the answer should be " +
                                  quoted(any_number());
    if (roots.empty())
        return shown + " is a number, but it has no real root: the answer should be " + quoted(no_solution());
    if (std::string f = precision.written_fault(a.answer); !f.empty())
        return f;
    Real smaller = roots.front().value, larger = roots.back().value;
    Real sum = p.degree() == 2 ? -p.at(1) / p.at(2) : smaller;
    if (a.answer_rule == "p" && value <= 0)
        return shown + " is not positive: rule \"p\" asks for a positive root (" + roots_described(p, roots) +
               ")";
    std::vector<Real> allowed;
    if (a.restricted) {
        for (const Root &r : roots)
            allowed.push_back(r.value);
        if (a.answer_rule == "s")
            allowed.push_back(sum);
    } else if (a.answer_rule == "p" || a.answer_rule == "b") {
        allowed = {larger};
    } else if (a.answer_rule == "m") {
        allowed = {smaller};
    } else if (a.answer_rule == "s") {
        allowed = {sum};
    } else {
        for (const Root &r : roots)
            allowed.push_back(r.value);
    }
    for (Real v : allowed)
        if (precision.matches(value, v))
            return "";
    std::string want = a.restricted          ? "with a restriction line, a root or " + quoted(no_solution())
                       : allowed.size() == 1 ? rule_words(a.answer_rule) + ": " + number(allowed[0])
                                             : rule_words(a.answer_rule);
    return shown + " is not what the equation asks (" + roots_described(p, roots) + "; " + want + ")" +
           precision.described();
}

std::string first_answer_fault(const Polynomial &p, const std::vector<Root> &roots, const AcceptedAnswer &a) {
    std::string answer(trimmed(a.answer));
    if (answer == any_number()) {
        if (p.degree() < 0)
            return "";
        return "the answer is " + quoted(any_number()) + ", but " + roots_described(p, roots);
    }
    if (answer == no_solution()) {
        if (a.restricted || (p.degree() >= 0 && roots.empty()))
            return "";
        return "the answer is " + quoted(no_solution()) + ", but " + roots_described(p, roots) + " (" +
               rule_words(a.answer_rule) + ")";
    }
    if (answer.empty())
        return "the answer is empty";
    std::optional<Real> value = answer_value(a.answer);
    if (!value)
        return "the answer " + quoted(a.answer) + " is not a number";
    return number_fault(p, roots, a, *value);
}

std::string second_answer_fault(const Polynomial &p, const std::vector<Root> &roots,
                                const AcceptedAnswer &a) {
    std::string second(trimmed(a.second_answer));
    if (a.option_mode == 0 || second.empty() || second == no_solution() || second == any_number() ||
        p.degree() < 0)
        return "";
    std::optional<Real> value = answer_value(a.second_answer);
    if (!value)
        return "the second answer " + quoted(a.second_answer) + " is not a number";
    Precision precision(a.precision);
    for (const Root &r : roots)
        if (precision.matches(*value, r.value))
            return "";
    return "the second answer " + quoted(a.second_answer) + ", which the key shows too, is not a root (" +
           roots_described(p, roots) + ")";
}

/// Empty when the reading is an equation the engine can solve; else the fault.
std::string equation_fault(const ShownEquation &eq, const std::string &where) {
    if (!eq.ok())
        return eq.error;
    if (eq.relation != Relation::equal)
        return where + " is an inequality (" + relation_text(eq.relation) + "), not an equation";
    if (eq.poly.degree() > 2)
        return where + " has x to the power " + std::to_string(eq.poly.degree()) +
               " as a pupil reads it; the engine solves no more than x^2 and reads such a template otherwise";
    return "";
}

std::string shown_equation_words(std::string_view text) {
    return "the shown equation " + quoted(text);
}

// ---------------------------------------------------------------------------------------------
// Solution sets

bool holds(int sign, Relation r) {
    switch (r) {
    case Relation::equal:
        return sign == 0;
    case Relation::less:
        return sign < 0;
    case Relation::greater:
        return sign > 0;
    case Relation::less_equal:
        return sign <= 0;
    case Relation::greater_equal:
        return sign >= 0;
    }
    return false;
}

/// Adds a piece to the set, joined to the last interval when they touch.
void append(std::vector<Interval> &set, const Interval &piece) {
    if (!set.empty()) {
        Interval &last = set.back();
        if (last.high == piece.low && (last.high_closed || piece.low_closed)) {
            last.high = piece.high;
            last.high_closed = piece.high_closed;
            return;
        }
    }
    set.push_back(piece);
}

/// The integer an endpoint stands on (within rounding), if any.
std::optional<Real> integer_at(Real e) {
    Real n = std::nearbyint(e);
    if (std::fabs(e - n) <= 1e-9L * std::max<Real>(1, std::fabs(e)))
        return n;
    return std::nullopt;
}

std::string integer_fault(const IntegerSolutions &z, const AcceptedAnswer &a) {
    std::string answer(trimmed(a.answer));
    bool none = !z.infinite && z.count == 0;
    if (answer == no_solution())
        return none ? "" : "the answer is " + quoted(no_solution()) + ", but there are whole solutions";
    std::optional<Real> expected = integer_answer(z, a.answer_rule);
    std::optional<Real> value = answer_value(a.answer);
    if (!value)
        return "the answer " + quoted(a.answer) + " is not a number";
    if (!expected) {
        if (none)
            return "there is no whole solution: the answer should be " + quoted(no_solution());
        return "rule " + quoted(a.answer_rule) + " has no answer there (" +
               (z.infinite ? std::string("infinitely many whole solutions") : "no positive greatest") +
               "), yet the answer is " + quoted(a.answer);
    }
    if (std::fabs(*value - *expected) <= 1e-9L * std::max<Real>(1, std::fabs(*expected)))
        return "";
    return "the answer " + quoted(a.answer) + " should be " + number(*expected) + " (whole solutions: " +
           (z.infinite ? std::string("infinitely many") : std::to_string(static_cast<long long>(z.count))) +
           (z.least ? ", least " + number(*z.least) : "") +
           (z.greatest ? ", greatest " + number(*z.greatest) : "") +
           (z.infinite ? "" : ", sum " + number(z.sum)) + ")";
}

} // namespace

const char *relation_text(Relation r) {
    switch (r) {
    case Relation::equal:
        return "=";
    case Relation::less:
        return "<";
    case Relation::greater:
        return ">";
    case Relation::less_equal:
        return "<=";
    case Relation::greater_equal:
        return ">=";
    }
    return "?";
}

long double Polynomial::at(int k) const {
    return k >= 0 && k < static_cast<int>(coef.size()) ? coef[static_cast<std::size_t>(k)] : 0;
}

long double Polynomial::value(long double x) const {
    Real v = 0;
    for (std::size_t k = coef.size(); k-- > 0;)
        v = v * x + coef[k];
    return v;
}

ShownEquation read_shown_equation(std::string_view html) {
    return Reader(html).read();
}

std::vector<std::string> split_shown_parts(std::string_view html) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t k = 0; k < html.size(); ++k)
        if (starts_with_nocase(html, k, "<br>")) {
            parts.emplace_back(html.substr(start, k - start));
            start = k + 4;
            k += 3;
        }
    parts.emplace_back(html.substr(start));
    return parts;
}

std::string verify_answer(const ShownEquation &eq, const AcceptedAnswer &a) {
    std::string where = shown_equation_words(eq.text);
    if (std::string f = equation_fault(eq, where); !f.empty())
        return f;
    std::vector<Root> roots = real_roots(eq.poly);
    if (std::string f = first_answer_fault(eq.poly, roots, a); !f.empty())
        return where + ": " + f;
    if (std::string f = second_answer_fault(eq.poly, roots, a); !f.empty())
        return where + ": " + f;
    return "";
}

std::string verify_system_answer(std::string_view html, const AcceptedAnswer &a) {
    std::string where = "the shown system " + quoted(html);
    std::vector<std::string> parts = split_shown_parts(html);
    if (parts.size() < 2)
        return where + " has one part only (a system shows part 1 + \"<br>\" + part 2)";
    ShownEquation last;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        last = read_shown_equation(parts[k]);
        if (std::string f = equation_fault(last, shown_equation_words(parts[k])); !f.empty())
            return where + ", part " + std::to_string(k + 1) + ": " + f;
    }
    std::vector<Root> roots = real_roots(last.poly);
    std::string part = "its last part " + quoted(parts.back());
    if (last.poly.degree() < 0)
        return where + ": " + part + " holds for every x, so its roots have no sum";
    if (roots.empty())
        return where + ": " + part + " has no real root, so there is no sum of roots to answer";
    std::vector<Real> allowed;
    Real all = 0;
    for (const Root &r : roots)
        all += r.value; // a double root once, as the builder adds it
    allowed.push_back(all);
    if (a.restricted && roots.size() == 2) {
        allowed.push_back(roots[0].value);
        allowed.push_back(roots[1].value);
    }
    std::optional<Real> value = answer_value(a.answer);
    if (!value)
        return where + ": the answer " + quoted(a.answer) + " is not a number (a system answers a sum)";
    Precision precision(a.precision);
    if (std::string f = precision.written_fault(a.answer); !f.empty())
        return where + ": " + f;
    if (a.answer_rule == "p" && *value <= 0)
        return where + ": the answer " + quoted(a.answer) + " is not positive (rule \"p\")";
    for (Real v : allowed)
        if (precision.matches(*value, v))
            return "";
    return where + ": the answer " + quoted(a.answer) + " should be the sum of the roots of " + part + ", " +
           number(all) + " (" + roots_described(last.poly, roots) + ")" + precision.described();
}

SolutionSet solution_set(const ShownEquation &eq) {
    SolutionSet s;
    if (!eq.ok()) {
        s.error = eq.error;
        return s;
    }
    const Polynomial &p = eq.poly;
    if (p.degree() > 2) {
        s.error = "the shown text " + quoted(eq.text) + " has x to the power " + std::to_string(p.degree()) +
                  ": only up to x^2 is solved";
        return s;
    }
    // The sign right of the last root is the leading coefficient's; it turns at every root of odd
    // multiplicity, going left.
    std::vector<Root> roots = real_roots(p);
    int sign = p.degree() < 0 ? 0 : (p.coef.back() > 0 ? 1 : -1);
    std::vector<int> piece_sign(roots.size() + 1);
    piece_sign[roots.size()] = sign;
    for (std::size_t k = roots.size(); k-- > 0;) {
        if (roots[k].multiplicity % 2 == 1)
            sign = -sign;
        piece_sign[k] = sign;
    }
    for (std::size_t k = 0; k <= roots.size(); ++k) {
        Real low = k == 0 ? -inf : roots[k - 1].value;
        Real high = k == roots.size() ? inf : roots[k].value;
        if (holds(piece_sign[k], eq.relation))
            append(s.intervals, {low, high, false, false});
        if (k < roots.size() && holds(0, eq.relation))
            append(s.intervals, {high, high, true, true});
    }
    return s;
}

SolutionSet intersect(const SolutionSet &a, const SolutionSet &b) {
    SolutionSet s;
    if (!a.ok() || !b.ok()) {
        s.error = !a.ok() ? a.error : b.error;
        return s;
    }
    for (const Interval &x : a.intervals)
        for (const Interval &y : b.intervals) {
            Interval r;
            r.low = std::max(x.low, y.low);
            r.low_closed = (x.low == r.low ? x.low_closed : true) && (y.low == r.low ? y.low_closed : true);
            r.high = std::min(x.high, y.high);
            r.high_closed =
                (x.high == r.high ? x.high_closed : true) && (y.high == r.high ? y.high_closed : true);
            if (r.low < r.high || (r.low == r.high && r.low_closed && r.high_closed))
                s.intervals.push_back(r);
        }
    return s;
}

IntegerSolutions integer_solutions(const SolutionSet &set) {
    IntegerSolutions z;
    bool unbounded_below = false, unbounded_above = false;
    for (const Interval &i : set.intervals) {
        Real lo = -inf, hi = inf;
        if (i.low != -inf) {
            std::optional<Real> n = integer_at(i.low);
            lo = n ? (i.low_closed ? *n : *n + 1) : std::ceil(i.low);
        }
        if (i.high != inf) {
            std::optional<Real> n = integer_at(i.high);
            hi = n ? (i.high_closed ? *n : *n - 1) : std::floor(i.high);
        }
        if (lo > hi)
            continue;
        unbounded_below |= lo == -inf;
        unbounded_above |= hi == inf;
        if (lo != -inf && (!z.least || lo < *z.least))
            z.least = lo;
        if (hi != inf && (!z.greatest || hi > *z.greatest))
            z.greatest = hi;
        if (lo != -inf && hi != inf) {
            Real n = hi - lo + 1;
            z.count += n;
            z.sum += (lo + hi) * n / 2;
        }
    }
    z.infinite = unbounded_below || unbounded_above;
    if (unbounded_below)
        z.least.reset();
    if (unbounded_above)
        z.greatest.reset();
    if (z.infinite)
        z.count = z.sum = 0;
    return z;
}

std::optional<long double> integer_answer(const IntegerSolutions &z, const std::string &answer_rule) {
    if (answer_rule == "b")
        return z.greatest;
    if (answer_rule == "p") {
        if (z.greatest && *z.greatest > 0)
            return z.greatest;
        return std::nullopt;
    }
    if (answer_rule == "m")
        return z.least;
    if (z.infinite)
        return std::nullopt;
    if (answer_rule == "s")
        return z.sum;
    return z.count;
}

std::string verify_inequality_system_answer(std::string_view html, const AcceptedAnswer &a) {
    std::string where = "the shown system " + quoted(html);
    std::vector<std::string> parts = split_shown_parts(html);
    SolutionSet all;
    all.intervals.push_back({-inf, inf, false, false});
    for (std::size_t k = 0; k < parts.size(); ++k) {
        SolutionSet s = solution_set(read_shown_equation(parts[k]));
        if (!s.ok())
            return where + ", part " + std::to_string(k + 1) + ": " + s.error;
        all = intersect(all, s);
    }
    if (std::string f = integer_fault(integer_solutions(all), a); !f.empty())
        return where + ": " + f;
    return "";
}

} // namespace varitask::checks
