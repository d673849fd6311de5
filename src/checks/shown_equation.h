#pragma once

// A second opinion on the tasks a variant shows as text. The shown equation is read back the way
// a pupil reads it, with an evaluator of its own that shares nothing with the expression engine,
// and the answer the key marks is checked against that reading. A template whose shown form the
// engine reads differently (a letter after "-", a power other than 2, a product of three groups)
// then shows up as a mismatch.
//
// Texts going in are windows-1251; messages coming out are UTF-8 (they name the shown text).

#include <optional>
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

/// What the builder accepted for one task.
struct AcceptedAnswer {
    std::string answer_rule; ///< "p", "b", "m", "s", or another flag (a root)
    std::string precision;   ///< "n" (cut to 5 decimals), "c" (whole), a digit d (at most d decimals)
    int option_mode = 0;     ///< 0 one key letter, 1 two letters (the second answer too), 2 no options
    std::string answer; ///< " 3", "-1.5", " .66666", "нет решения", "любое число" (windows-1251)
    std::string second_answer; ///< the other root, or empty
    bool restricted = false;   ///< the task has a restriction line, which may drop roots
};

/// Empty when the accepted answer is what the answer rule asks of the real roots of the shown
/// equation; else a message naming the shown text, the answer and what it should be. Checked:
/// - the text reads, is an equation ("="), and its degree is at most 2 (the engine solves no
///   more; a shown x^3 is a template the engine reads otherwise);
/// - the zero polynomial asks "любое число"; no real root asks "нет решения";
/// - "p": the larger root, which must be positive; "b": the larger; "m": the smaller; "s": the sum
///   of the roots (with multiplicity, -kof1/kof2 for two); any other rule: one of the roots;
/// - with a restriction line only: any root (for "s" also the sum of both) or "нет решения";
/// - precision "n": the value cut (not rounded) to 5 decimals; "c": a whole number written without
///   a point; a digit d: at most d decimals; values otherwise agree to 1e-9 (relative above 1);
/// - option modes 1 and 2, whose key shows the second answer as well: a second answer that is a
///   number must be a real root too.
std::string verify_answer(const ShownEquation &eq, const AcceptedAnswer &a);

/// The same for a system of equations ("kv_urs"), shown as part 1 + "<br>" + part 2: every shown
/// part must read as an equation of degree at most 2, and the answer must be the sum of the
/// distinct real roots of the last shown part (what the builder adds up: answer plus second
/// answer of that part, a double root once); with a restriction line the sum of some of them.
/// The precision and rule "p" (a positive answer) apply to the sum. The first part is not checked
/// against the second: the number it hands on is not marked in the shown text.
std::string verify_system_answer(std::string_view html, const AcceptedAnswer &a);

/// An interval of real numbers; infinite ends are +-infinity and open. A single point is a closed
/// interval with equal ends.
struct Interval {
    long double low, high;
    bool low_closed = false, high_closed = false;
};

/// The real solutions of "poly relation 0": sorted, disjoint intervals, or an error (an unread
/// text, a degree above 2).
struct SolutionSet {
    std::vector<Interval> intervals;
    std::string error; ///< UTF-8

    bool ok() const { return error.empty(); }
};

SolutionSet solution_set(const ShownEquation &eq);

/// The solutions both sets share (a system of two inequalities). An error of either is kept.
SolutionSet intersect(const SolutionSet &a, const SolutionSet &b);

/// The whole numbers in a solution set.
struct IntegerSolutions {
    bool infinite = false;               ///< unbounded on a side: count and sum are not defined
    long double count = 0, sum = 0;      ///< when finite
    std::optional<long double> least;    ///< when there is one (bounded below, not empty)
    std::optional<long double> greatest; ///< when there is one (bounded above, not empty)
};

IntegerSolutions integer_solutions(const SolutionSet &set);

/// The answer a system of inequalities ("kv_nrs") takes by its rule: "b" the greatest integer
/// solution, "p" the same when it is positive, "m" the least, "s" their sum, any other rule their
/// count. Empty when the rule has no answer there (infinitely many for "s" and the count, no
/// greatest or least, a greatest that is not positive for "p").
std::optional<long double> integer_answer(const IntegerSolutions &z, const std::string &answer_rule);

/// Empty when the answer of a system of inequalities shown as part 1 + "<br>" + part 2 is
/// `integer_answer` of the integer solutions of both parts ("нет решения" when there is none);
/// else a message naming the shown text.
std::string verify_inequality_system_answer(std::string_view html, const AcceptedAnswer &a);

} // namespace varitask::checks
