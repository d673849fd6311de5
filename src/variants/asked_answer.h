#pragma once

#include "variants/answers.h"
#include "variants/options.h"

#include <string>
#include <vector>

namespace varitask {

/// One number of an asked answer. `text` is the engine's number text (" 3", "-1.5", " 5.16666"
/// as precision "n" cut it), or the exact form where the task asks one: a common fraction
/// (" 31/6") or a square root (" sqrt(17)"), with the same sign blank. `value` is the exact value
/// where the text is exact (31/6 itself, not the cut decimal).
struct Exact {
    std::string text;
    double value = 0;
};

/// How exactly the numbers of an answer are asked (the precision flag, type line column 11).
enum class Precision {
    whole,    ///< "c", or at most 0 decimals
    decimals, ///< at most `decimals` decimals (a digit d)
    cut5,     ///< "n": written cut (not rounded) to five decimals
    any,      ///< no number to compare: "нет решения", "любое число", a text
};

/// The answer the wording of an accepted task asks for, as data.
struct AskedAnswer {
    enum class Kind {
        value,   ///< one number
        ordered, ///< two numbers, in the order the wording fixes ("сначала больший, затем меньший"), or
                 ///< the two values of a word problem whose solutions are (a; b) and (b; a), the smaller
                 ///< first
        any_order,   ///< two numbers, in either order
        pair,        ///< the solution (x; y) of a system: values x, y
        pairs,       ///< the solutions of a system: values x1, y1, x2, y2
        no_solution, ///< "нет решения"
        any_number,  ///< "любое число"
        text,        ///< an answer that is no number: `text`
    };
    Kind kind = Kind::value;
    std::vector<Exact> values;
    Precision precision = Precision::any;
    int decimals = 0; ///< for Precision::decimals
    /// ordered: how the wording names each position ("больший": a root), or the value itself
    /// ("меньшее значение") where the pupil sees no unknown
    std::vector<std::string> labels;
    std::string text; ///< text: the answer as accepted
};

/// What the builder knows of an accepted task. Texts are windows-1251.
struct AskedInputs {
    std::string answer_flag; ///< type line column 15 as written: "n", "b", "m", "s", "p", "v", "d", "x", "z",
                             ///< "e", "B"
    std::string precision;   ///< type line column 11: "n", "c", a digit (empty counts as 0)
    Answer answer;           ///< as the acceptance checks left it
    SystemRoots roots;       ///< the answers of the parts of a system
    std::string question;    ///< the question as the pupil reads it (HTML, placeholders filled)
};

/// The kind follows from the answer flag: the pairs of a system for "B", both roots for "d" and
/// "x" (in the order the wording fixes, if it fixes one), else the one answer the rule picked ("m"
/// the smaller root, "s" the sum ...); "нет решения" and "любое число" whatever the flag. Under
/// rule "v" (fraction options), or when the wording asks for a common fraction, a number is kept
/// exact: a fraction of a denominator up to 100, or under "v" also the square root of a whole number.
AskedAnswer asked_answer(const AskedInputs &in);

/// The answer as plain text for a key column (windows-1251, decimal commas): "-8", "8; -3" (in the
/// asked order), "31/6", "(3; 4)", "(1; 2), (3; 4)", "нет решения", "любое число".
std::string asked_answer_text(const AskedAnswer &a);

} // namespace varitask
