#include "core/cp1251.h"
#include "core/state.h"
#include "variants/answers.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

// Texts are compared character by character, so the sign place counts: a number that is not
// negative starts with a blank, and the second root of b = 0 is written "- 2" with a blank after
// the minus.
struct SolveCase {
    const char *name;
    double a, b, c;
    const char *rule;
    // Matters here for a double root: with 1 the second candidate becomes empty, while root1 and
    // root2 both stay " 2".
    int option_mode;
    // answer follows the rule, but root1 and root2 keep the order of the formula: root1 is (-b -
    // sqrt(D)) / 2a, so -1, 5, -6 gives 3 before 2. With c = 0, root1 is -b/a and root2 is 0.
    const char *answer, *second, *root1, *root2;
};

// Every case of the solving table; "~" stands for "нет решения", "*" for "любое число".
const SolveCase solve_cases[] = {
    {"roots 2 and 3, larger", 1, -5, 6, "p", 0, " 3", " 2", " 2", " 3"},
    {"roots 2 and 3, larger (b)", 1, -5, 6, "b", 0, " 3", " 2", " 2", " 3"},
    {"roots 2 and 3, smaller", 1, -5, 6, "m", 0, " 2", " 3", " 2", " 3"},
    {"roots 2 and 3, sum", 1, -5, 6, "s", 0, " 5", " 2", " 2", " 3"},
    {"roots 2 and 3, first", 1, -5, 6, "n", 0, " 2", " 3", " 2", " 3"},
    {"negative a: root 1 is the larger", -1, 5, -6, "n", 0, " 3", " 2", " 3", " 2"},
    {"double root, mode 0 keeps the repeat", 1, -4, 4, "b", 0, " 2", " 2", " 2", " 2"},
    {"double root, mode 1 empties the second", 1, -4, 4, "b", 1, " 2", "", " 2", " 2"},
    {"negative discriminant", 1, 1, 1, "b", 0, "~", "", "", ""},
    {"c = 0, root -b/a", 1, -3, 0, "n", 0, " 3", " 0", " 3", " 0"},
    {"c = 0, larger with a negative root is 0", 1, 3, 0, "b", 0, " 0", "-3", "-3", " 0"},
    {"c = 0, smaller with a positive root is 0", 1, -3, 0, "m", 0, " 0", " 3", " 3", " 0"},
    {"linear", 0, 2, -3, "n", 0, " 1.5", "", " 1.5", ""},
    {"linear through 0", 0, 2, 0, "n", 0, " 0", "", " 0", ""},
    {"b = 0, square roots", 1, 0, -4, "n", 0, " 2", "- 2", " 2", "- 2"},
    {"b = 0, smaller", 1, 0, -4, "m", 0, "-2", " 2", " 2", "- 2"},
    {"b = 0, sum", 1, 0, -4, "s", 0, " 0", " 2", " 2", "- 2"},
    {"b = 0, no real root", 1, 0, 4, "n", 0, "~", "", "", ""},
    {"only x^2", 3, 0, 0, "n", 0, " 0", "", " 0", ""},
    {"constant only", 0, 0, 5, "n", 0, "~", "", "", ""},
    {"all zero", 0, 0, 0, "n", 0, "*", "", "", ""},
};

// A mark counts only when it is the whole text; anything else, the empty text included, comes back
// unchanged.
std::string shown(const char *text) {
    std::string t = text;
    return t == "~" ? no_solution() : t == "*" ? any_number() : t;
}

TEST(SolveNormalForm, FollowsTheSolvingTable) {
    for (const SolveCase &c : solve_cases) {
        SCOPED_TRACE(c.name);
        Answer r = solve_normal_form(c.a, c.b, c.c, c.rule, static_cast<OptionMode>(c.option_mode));
        EXPECT_EQ(r.answer, shown(c.answer));
        EXPECT_EQ(r.second, shown(c.second));
        EXPECT_EQ(r.root1, c.root1);
        EXPECT_EQ(r.root2, c.root2);
    }
}

// The default restriction "nd" leaves the solved answer as it is.
ProgramState with_flags(const char *rule, const char *precision, const char *restriction = "nd") {
    ProgramState s;
    s.display_mode = "n";
    s.answer_rule = rule;
    s.answer_precision = precision;
    s.restriction_text = restriction;
    s.param_line = "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;";
    return s;
}

struct AcceptCase {
    const char *name;
    const char *rule, *precision;
    const char *answer;
    // Mode 2 is for root equations: under rule "b" and precision "n" it keeps "no solution", which
    // mode 0 refuses.
    int check_mode;
    bool accepted;
    // Digits are cut, not rounded: " 1.234567" becomes " 1.23456", not 1.23457. Refused rows leave
    // this empty, as it is not read for them.
    const char *kept; ///< the answer after the checks
};

const AcceptCase accept_cases[] = {
    {"precision n cuts to five decimals", "n", "n", " 1.234567", 0, true, " 1.23456"},
    {"precision n keeps a whole number", "n", "n", "-12345", 0, true, "-12345"},
    {"precision 2 takes 1.25", "n", "2", " 1.25", 0, true, " 1.25"},
    {"precision 2 refuses 1.255", "n", "2", " 1.255", 0, false, ""},
    {"empty precision means whole", "n", "", " .5", 0, false, ""},
    {"precision c refuses a fraction", "n", "c", " 2.5", 0, false, ""},
    {"precision c refuses a tiny value", "n", "c", " 1E-05", 0, false, ""},
    {"precision c refuses no solution", "n", "c", "~", 0, false, ""},
    {"precision n takes no solution with flag n", "n", "n", "~", 0, true, "~"},
    {"any number passes every precision", "n", "c", "*", 0, true, "*"},
    {"p needs a positive answer", "p", "c", "-3", 0, false, ""},
    {"p takes a positive answer", "p", "c", " 3", 0, true, " 3"},
    {"b needs a solution", "b", "n", "~", 0, false, ""},
    {"a root equation without solution is kept", "b", "n", "~", 2, true, "~"},
    {"a root equation with a digit precision needs a solution", "n", "0", "~", 2, false, ""},
};

TEST(Accept, ChecksInTheirOrder) {
    for (const AcceptCase &c : accept_cases) {
        SCOPED_TRACE(c.name);
        ProgramState s = with_flags(c.rule, c.precision);
        Answer r;
        r.answer = shown(c.answer);
        Rejection why = accept(s, r, c.check_mode);
        // An empty Rejection means accepted; otherwise its text is printed when the expectation
        // fails.
        EXPECT_EQ(why.empty(), c.accepted) << why;
        if (c.accepted) {
            EXPECT_EQ(r.answer, shown(c.kept));
        }
    }
}

TEST(Accept, XFlaggedRootEquationWithoutSolutionIsDrawnAgain) {
    ProgramState s = with_flags("b", "n");
    // The only difference from the table row that keeps the same answer in mode 2; with it set,
    // that answer is refused.
    s.kl_new = 1;
    Answer r;
    r.answer = no_solution();
    EXPECT_FALSE(accept(s, r, 2).empty());
}

struct RestrictionCase {
    const char *name;
    // Each segment is an expression in x, a sign comparing it with 0, and a closing bar: "[" is
    // <=, "]" is >=, "=" is not equal and "%" is equal. A root must satisfy all segments:
    // "x-2.5>|" drops 2 (-0.5) and keeps 3 (0.5).
    const char *restriction;
    const char *rule;
    double a, b, c;
    // When the answer is dropped, the other root takes its place and second is emptied. Under rule
    // "s" second is " 3" even when both roots stay, though solving alone gives " 2".
    const char *answer, *second;
};

const RestrictionCase restriction_cases[] = {
    {"nd changes nothing", "nd", "n", 1, -5, 6, " 2", " 3"},
    {"x > 2.5 keeps 3 only", "x-2.5>|", "n", 1, -5, 6, " 3", ""},
    {"x < 0 drops both", "x<|", "n", 1, -5, 6, "~", ""},
    {"x <= 2 keeps 2", "x-2[|", "n", 1, -5, 6, " 2", ""},
    {"x >= 3 keeps 3", "x-3]|", "n", 1, -5, 6, " 3", ""},
    {"x not 2", "x-2=|", "n", 1, -5, 6, " 3", ""},
    {"x must be 3", "x-3%|", "n", 1, -5, 6, " 3", ""},
    {"two segments", "x-1>|x-2.5<|", "n", 1, -5, 6, " 2", ""},
    {"text after the last bar is ignored", "x-2.5>|x<", "n", 1, -5, 6, " 3", ""},
    {"sum of the roots left", "x-2.5>|", "s", 1, -5, 6, " 3", " 3"},
    {"sum of both", "x>|", "s", 1, -5, 6, " 5", " 3"},
    {"an empty restriction still gives no solution for no root", "", "n", 0, 0, 5, "~", ""},
};

TEST(Restriction, DropsTheCandidatesItsSegmentsExclude) {
    for (const RestrictionCase &c : restriction_cases) {
        SCOPED_TRACE(c.name);
        ProgramState s = with_flags(c.rule, "n", c.restriction);
        s.coef_A0[1] = 42; // the tables the options read stay as the task's run left them
        s.kof1 = -5;
        Answer r = solve_normal_form(c.a, c.b, c.c, c.rule, OptionMode::one_letter);
        RandomStream draws(1);
        apply_restriction(s, draws, r);
        EXPECT_EQ(r.answer, shown(c.answer));
        EXPECT_EQ(r.second, shown(c.second));
        EXPECT_EQ(s.coef_A0[1], 42);
        EXPECT_EQ(s.kof1, -5);
    }
}

TEST(SolvePlain, SolvesTheEnginesNormalForm) {
    ProgramState s = with_flags("m", "n");
    std::string html;
    s.param_line = "a=0;as=1;b=0;bs=-5;c=0;cs=6;d=0;ds=-10;e=0;es=-10;f=0;fs=1;fz=1;g=0;gs=1;gz=1;";
    RandomStream draws(1);
    Answer r = solve_plain(s, draws, "ax^2+bx+c=0", OptionMode::one_letter, html);
    EXPECT_EQ(r.answer, " 2");
    EXPECT_NE(html.find("<sup>2</sup>"), std::string::npos);
}

} // namespace
} // namespace varitask
