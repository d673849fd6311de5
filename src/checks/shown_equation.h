#pragma once

// A second opinion on the tasks a variant shows as text. The shown equation is read back the way
// a pupil reads it, with an evaluator of its own that shares nothing with the expression engine,
// and the answer the key marks is checked against that reading (equation_answers.h,
// inequality_answers.h). A template whose shown form the engine reads differently (a letter after
// "-", a power other than 2, a product of three groups) then shows up as a mismatch.
//
// Texts going in are windows-1251; messages coming out are UTF-8 (they name the shown text).

#include <string>
#include <string_view>
#include <vector>

namespace varitask::checks {

/// The relation of a shown equation or inequality, as the pupil reads it.
enum class Relation {
    equal,        ///< "="
    less,         ///< "<"
    greater,      ///< ">"
    less_equal,   ///< "<u><</u>"
    greater_equal ///< "<u>></u>"
};

/// The relation as the pupil reads it: "=", "<", ">", "<=", ">=".
const char *relation_text(Relation r);

/// A polynomial in x with long double coefficients: `coef[k]` belongs to x^k. Coefficients that
/// the reading cancels (within the rounding of the decimal texts) are exactly 0, and the vector
/// has no zero last entry, so the zero polynomial has no coefficients at all.
struct Polynomial {
    std::vector<long double> coef;

    /// The highest power with a non-zero coefficient; -1 for the zero polynomial.
    int degree() const { return static_cast<int>(coef.size()) - 1; }
    /// The coefficient of x^k (0 beyond the degree).
    long double at(int k) const;
    long double value(long double x) const;
};

/// One shown equation or inequality, read back: the polynomial of (left side minus right side)
/// and the relation between them, or the reason it could not be read.
struct ShownEquation {
    std::string text; ///< the shown text as given (windows-1251)
    Polynomial poly;
    Relation relation = Relation::equal;
    std::string error; ///< empty when read; else names the text and the place (UTF-8)

    bool ok() const { return error.empty(); }
};

/// Reads the HTML text of one expression cell (after `tochka`: "0,5" and ".5" both read 0.5) as a
/// pupil reads it: blanks, "&nbsp;" and the tags <b> </b> <i> </i> <u> </u> are skipped; a run of
/// signs folds ("+-" is minus, "--" is plus); a number, x or a group written next to x or to a
/// group multiplies it ("2(x+3)", ")(", "x(x-1)"); "*" multiplies and "/" divides by a constant;
/// "<sup>n</sup>" after x, a number or ")" is the whole power n; groups nest. Exactly one relation:
/// "=", "<", ">", "&lt;", "&gt;", and "<" or ">" inside <u> ... </u> for "or equal". Never throws:
/// whatever it cannot read (a letter other than x, a "<br>", a number right after x or ")", an
/// unclosed group, no or two relations, a power that is not a whole number) is an error naming the
/// text and the 1-based character position.
ShownEquation read_shown_equation(std::string_view html);

/// The parts of a shown system: the text split at every "<br>" (the parts themselves unchanged).
std::vector<std::string> split_shown_parts(std::string_view html);

} // namespace varitask::checks
