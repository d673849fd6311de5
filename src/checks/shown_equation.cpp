/*
 * Reads one shown equation or inequality by recursive descent and reduces it to a polynomial and a
 * relation. side() adds signed products, product() multiplies and divides factors, and factor()
 * reads a number, x or a group, for which it calls side() again. The scanner holds the position,
 * and a piece is consumed only when take() follows peek(). Values travel as Work, which stays
 * untrimmed until finished() turns it into a Polynomial. A reading error is thrown as Failure from
 * whatever depth finds it, and read() turns it into the error text.
 */
#include "checks/shown_equation.h"

#include "checks/shown_scanner.h"
#include "checks/shown_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace varitask::checks {
namespace {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// The polynomial being read. Each coefficient carries the sum of the magnitudes of what made it,
// so that one which cancels to rounding noise ("0,1x+0,2x-0,3x") can be told from one that does
// not, and the reading ends with exact zeros.

struct Work {
    // Entry k belongs to x^k in both vectors, and they must keep the same length, because the
    // arithmetic and finished() index them together.
    std::vector<Real> c, m;

    // Only an upper bound: "x-x" still has its x entry, now 0, until finished() trims it, so this
    // gives 1.
    int degree_bound() const { return static_cast<int>(c.size()) - 1; }
};

Work constant(Real v) {
    return {{v}, {std::fabs(v)}};
}
Work the_x() {
    return {{0, 1}, {0, 1}};
}

// Pads `a` with zeros when `b` is longer, so terms of different degree can be added in either
// order.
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

// The magnitudes in m stay positive; they have to grow even where the coefficients cancel.
Work negated(Work a) {
    for (Real &v : a.c)
        v = -v;
    return a;
}

Work multiplied(const Work &a, const Work &b) {
    // Without this check two empty operands would make the unsigned size below wrap around.
    if (a.c.empty() || b.c.empty())
        return {};
    Work r;
    // x^i times x^j lands in entry i + j, so (x+1)(x+2) fills three entries: 2, 3, 1.
    r.c.assign(a.c.size() + b.c.size() - 1, 0);
    r.m.assign(r.c.size(), 0);
    for (std::size_t i = 0; i < a.c.size(); ++i)
        for (std::size_t j = 0; j < b.c.size(); ++j) {
            r.c[i + j] += a.c[i] * b.c[j];
            r.m[i + j] += a.m[i] * b.m[j];
        }
    return r;
}

// For "0,1x+0,2x-0,3x" the magnitude is 0.6, so a remainder of up to 6e-17 becomes an exact 0.
// Zeroing must come before trimming, because degree() is taken from the length alone.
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
// The reader: a descent over sides, terms and factors of the scanned pieces.

struct Failure {
    // Counted from 0; read() adds 1 when it writes the message.
    std::size_t at;
    std::string why;
};

// Serves one text only: the scanner's position and right_side_ are not reset between readings.
class Reader {
public:
    explicit Reader(std::string_view text) : t_(text), scan_(text) {}

    ShownEquation read() {
        ShownEquation e;
        e.text = std::string(t_);
        try {
            Work left = side();
            Token t = peek();
            if (t.kind != TokenKind::relation)
                fail_unexpected(t, "no relation sign (=, <, >) after the left side");
            take(t);
            e.relation = t.relation;
            // Must be set before the right side is read, since factor() chooses the wording of its
            // errors by it.
            right_side_ = true;
            Work right = side();
            t = peek();
            if (t.kind == TokenKind::relation)
                fail(t.at, "a second relation sign: one equation or inequality at a time");
            if (t.kind != TokenKind::end)
                fail_unexpected(t, "the right side ends here");
            // Moving everything to the left leaves the relation as it stands: "2x+1>5" becomes
            // 2x-4 > 0.
            e.poly = finished(add(left, negated(right)));
        } catch (const Failure &f) {
            // substr() throws on a start past the end, hence the min. An error at the very end
            // leaves `rest` empty, which the message words as "(its end)".
            std::string rest = utf8(t_.substr(std::min(f.at, t_.size()), 12));
            e.error = "the shown text " + quoted(t_) + " cannot be read at character " +
                      std::to_string(f.at + 1) + (rest.empty() ? " (its end)" : " (\"" + rest + "\")") +
                      ": " + f.why;
            // An identity such as "x=x" also gives an empty polynomial, so callers must ask ok()
            // before they use poly.
            e.poly = {};
        }
        return e;
    }

private:
    [[noreturn]] void fail(std::size_t at, std::string why) { throw Failure{at, std::move(why)}; }

    // When side() returns, the next piece is a ")", a relation, the end or a bad piece. The
    // default case is therefore the relation inside a group, as in "(x=1)".
    [[noreturn]] void fail_unexpected(const Token &t, const std::string &otherwise) {
        switch (t.kind) {
        case TokenKind::bad:
            fail(t.at, t.why);
        case TokenKind::close:
            fail(t.at, "a \")\" that closes no group");
        case TokenKind::end:
            fail(t.at, otherwise);
        default:
            fail(t.at, "unexpected here: " + otherwise);
        }
    }

    Token peek() { return scan_.peek(); }
    void take(const Token &t) { scan_.take(t); }

    // Adds products for as long as a sign follows, and leaves the first other piece untaken for
    // the caller to judge. Only the first term may stand without a sign.
    Work side() {
        Work sum;
        bool first = true;
        for (;;) {
            Token t = peek();
            bool negative = false, signed_term = false;
            while (t.kind == TokenKind::plus || t.kind == TokenKind::minus) { // "+-" is minus, "--" plus
                negative ^= t.kind == TokenKind::minus;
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

    // Works from left to right and gives an unwritten multiplication no priority over "/":
    // "6/2(x+1)" goes from 6 to 3 to 3x+3.
    Work product() {
        Work p = factor();
        for (;;) {
            Token t = peek();
            if (t.kind == TokenKind::x || t.kind == TokenKind::open) {
                // The piece is not taken here, because factor() peeks at it again and takes it
                // itself.
                p = times(p, factor(), t.at);
            } else if (t.kind == TokenKind::times) {
                take(t);
                p = times(p, signed_factor(), t.at);
            } else if (t.kind == TokenKind::divide) {
                take(t);
                Work d = finished_constant(signed_factor(), t.at);
                // The magnitudes are divided along with the coefficients, so the rounding test in
                // finished() keeps its proportion.
                for (std::size_t k = 0; k < p.c.size(); ++k) {
                    p.c[k] /= d.c[0];
                    p.m[k] /= std::fabs(d.c[0]);
                }
            } else if (t.kind == TokenKind::number) {
                fail(t.at, "a number right after x, a group or a power: no sign joins them");
            } else {
                return p;
            }
        }
    }

    // The bound is checked before multiplying, so a product never gets more than max_degree + 1
    // entries.
    Work times(const Work &a, const Work &b, std::size_t at) {
        if (a.degree_bound() + b.degree_bound() > max_degree)
            fail(at, "a degree above " + std::to_string(max_degree));
        return multiplied(a, b);
    }

    /// A divisor: a constant that is not 0.
    Work finished_constant(const Work &d, std::size_t at) {
        // Finishing first makes an x that cancels harmless: "6/(x-x+2)" is a division by 2.
        Polynomial p = finished(d);
        if (p.degree() > 0)
            fail(at, "a division by an expression in x");
        if (p.degree() < 0)
            fail(at, "a division by 0");
        return constant(p.coef[0]);
    }

    // The sign is applied after factor() has read the powers, so "2*-x<sup>2</sup>" is -2x^2 and
    // not 2x^2.
    Work signed_factor() {
        Token t = peek();
        bool negative = false;
        while (t.kind == TokenKind::plus || t.kind == TokenKind::minus) {
            negative ^= t.kind == TokenKind::minus;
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
        case TokenKind::number:
            take(t);
            base = constant(t.value);
            break;
        case TokenKind::x:
            take(t);
            base = the_x();
            break;
        case TokenKind::open: {
            take(t);
            // The inner side() stops at the ")" without taking it, so the check below can tell a
            // closed group from an open one.
            base = side();
            Token close = peek();
            if (close.kind != TokenKind::close)
                fail_unexpected(close, "the group opened at character " + std::to_string(t.at + 1) +
                                           " is not closed");
            take(close);
            break;
        }
        case TokenKind::close:
            fail(t.at, "a \")\" where a number, x or a group should stand (an empty group?)");
        case TokenKind::power:
            fail(t.at, "a power with nothing before it");
        case TokenKind::relation:
            fail(t.at, right_side_ ? "a second relation sign"
                                   : "a number, x or a group should stand here, not the relation sign");
        case TokenKind::end:
            fail(t.at, right_side_ ? "the right side is empty or ends with a sign"
                                   : "the text ends where a number, x or a group should follow");
        case TokenKind::bad:
            fail(t.at, t.why);
        default:
            // Only "*" and "/" get here, since the callers have already folded plus and minus.
            fail(t.at, "a sign with nothing before it");
        }
        // A power binds to the factor just read, so "2x<sup>2</sup>" squares x alone and ")"
        // raises its whole group. Several powers in a row apply one after the other, and power 0
        // leaves the constant 1.
        for (Token p = peek(); p.kind == TokenKind::power; p = peek()) {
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
    Scanner scan_;
    bool right_side_ = false;
};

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
    // Reached only by a value outside the enumeration.
    return "?";
}

// Accepts any k, negative ones included, so callers need not compare with the degree first.
long double Polynomial::at(int k) const {
    return k >= 0 && k < static_cast<int>(coef.size()) ? coef[static_cast<std::size_t>(k)] : 0;
}

// Horner's scheme from the highest power down: coefficients 6, -5, 1 at x = 2 take v through 1, -3
// and 0. The zero polynomial gives 0.
long double Polynomial::value(long double x) const {
    Real v = 0;
    for (std::size_t k = coef.size(); k-- > 0;)
        v = v * x + coef[k];
    return v;
}

// The result keeps its own copy of the text, so `html` need only live through the call.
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
            // These 3 and the loop's own step pass the four characters of the tag.
            k += 3;
        }
    // Added even when empty, so there is at least one part, and a text ending in "<br>" has an
    // empty last part.
    parts.emplace_back(html.substr(start));
    return parts;
}

} // namespace varitask::checks
