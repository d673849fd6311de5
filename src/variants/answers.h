#pragma once

#include "core/random_stream.h"
#include "core/state.h"
#include "variants/answer_words.h"
#include "variants/option_mode.h"

#include <string>

namespace varitask {

/// The answer of one attempt. Texts are number texts (" 3", "-1.5"), "нет решения", "любое число"
/// or empty.
struct Answer {
    std::string answer, second, root1, root2;
};

/// True when the text is a value: neither empty nor "нет решения" nor "любое число".
bool is_value(const std::string &answer);

/// The solving table on a normal form a x^2 + b x + c: roots, the answer the rule asks for, and
/// the second answer (emptied when it repeats the answer and the option mode is not 0).
Answer solve_normal_form(double a, double b, double c, const std::string &answer_rule,
                         OptionMode option_mode);

/// kv_ur on the equation, then the solving table on its normal form; `html` receives the
/// engine's text.
Answer solve_plain(ProgramState &s, RandomStream &draws, const std::string &text, OptionMode option_mode,
                   std::string &html);

/// The restriction line: every segment "condition" + operator + "|" may drop a candidate. The value
/// of a segment for a candidate is its condition read as a polynomial in x (kv_ur on condition +
/// "=0") at the candidate; the program state is left as it was.
void apply_restriction(ProgramState &s, RandomStream &draws, Answer &answer);

/// Why an attempt was not accepted; empty when it was.
using Rejection = std::string;

/// The acceptance checks, in their order. `check_mode` is 2 for a root equation's derived
/// equation. Precision "n" cuts the answer (and a second answer that is a value) to five decimals.
Rejection accept(const ProgramState &s, Answer &answer, int check_mode);

/// The value of a polynomial text (kv_ur on text + "=0", left in kof2, kof1, kof0) at x.
double polynomial_at(ProgramState &s, RandomStream &draws, const std::string &text, double x);

} // namespace varitask
