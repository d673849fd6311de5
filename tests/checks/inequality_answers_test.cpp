/*
 * Follows a shown inequality from its text to the verdict on an answer, stage by stage. A text is
 * read into an equation, solved into intervals, intersected with a second set, reduced to its
 * whole solutions and matched to an answer rule. The earlier stages are compared with tables of
 * expected values; the last test runs the whole chain in one call and looks at the message it
 * returns, where an empty message means the answer is accepted. The tests share no changing state,
 * so their order is free.
 */
#include "checks/inequality_answers.h"

#include "answer_cases.h"

#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace varitask::checks {
namespace {

using cases::ans;
using cases::no_solution;
using cases::SystemCase;

constexpr long double inf = std::numeric_limits<long double>::infinity();

// ---------------------------------------------------------------------------------------------
// Inequalities

struct SetCase {
    const char *what;
    std::string text;
    // Written as low, high, low closed, high closed. An infinite end is written as open, a single
    // point has equal ends and both flags true, and an empty list means no solutions.
    std::vector<Interval> intervals;
};

// The ASSERT lines leave this helper but not the test that called it, so one broken case does not
// stop the later ones in the table.
void expect_intervals(const SolutionSet &s, const std::vector<Interval> &want) {
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.intervals.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("interval " + std::to_string(k + 1));
        const Interval &got = s.intervals[k];
        EXPECT_EQ(got.low == -inf, want[k].low == -inf);
        EXPECT_EQ(got.high == inf, want[k].high == inf);
        // Finite ends are compared with a tolerance. Infinite ones are left out, because the
        // difference of two equal infinities is NaN and says nothing about their distance.
        if (want[k].low != -inf) {
            EXPECT_NEAR(static_cast<double>(got.low), static_cast<double>(want[k].low), 1e-12);
        }
        if (want[k].high != inf) {
            EXPECT_NEAR(static_cast<double>(got.high), static_cast<double>(want[k].high), 1e-12);
        }
        EXPECT_EQ(got.low_closed, want[k].low_closed);
        EXPECT_EQ(got.high_closed, want[k].high_closed);
    }
}

TEST(ShownEquation, SolutionSetsOfInequalities) {
    // Rows with the same polynomial differ in the sign or in its underline, which adds the ends to
    // the set. The roots of x^2-5x+6 are 2 and 3, so the strict sign gives the open (2, 3) and the
    // underlined one the closed [2, 3]. In -2x<=-5 the division by -2 turns the sign, hence
    // x>=2.5.
    const SetCase cases[] = {
        {"between the roots, closed", "x<sup>2</sup>-5x+6<u><</u>0", {{2, 3, true, true}}},
        {"between the roots, open", "x<sup>2</sup>-5x+6<0", {{2, 3, false, false}}},
        {"outside the roots", "x<sup>2</sup>-5x+6>0", {{-inf, 2, false, false}, {3, inf, false, false}}},
        {"outside, closed", "x<sup>2</sup>-5x+6<u>></u>0", {{-inf, 2, false, true}, {3, inf, true, false}}},
        {"a leading minus turns it", "-x<sup>2</sup>+9<u>></u>0", {{-3, 3, true, true}}},
        {"a double root: all but it",
         "(x-2)<sup>2</sup>>0",
         {{-inf, 2, false, false}, {2, inf, false, false}}},
        {"a double root: it alone", "(x-2)<sup>2</sup><u><</u>0", {{2, 2, true, true}}},
        {"a double root: nothing", "(x-2)<sup>2</sup><0", {}},
        {"a double root: everything", "(x-2)<sup>2</sup><u>></u>0", {{-inf, inf, false, false}}},
        {"no real root", "x<sup>2</sup>+1>0", {{-inf, inf, false, false}}},
        {"no real root, nothing", "x<sup>2</sup>+1<u><</u>0", {}},
        {"linear", "2x-5<0", {{-inf, 2.5L, false, false}}},
        {"linear, turned", "-2x<u><</u>-5", {{2.5L, inf, true, false}}},
        {"constant true", "x-x<1", {{-inf, inf, false, false}}},
        {"constant false", "x-x>1", {}},
        {"zero, or equal", "x<u>></u>x", {{-inf, inf, false, false}}},
        {"zero, strict", "x>x", {}},
        {"an equation gives its roots", "x<sup>2</sup>-5x+6=0", {{2, 2, true, true}, {3, 3, true, true}}},
        {"a decimal comma", "x<u>></u>-2,5", {{-2.5L, inf, true, false}}},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.what);
        expect_intervals(solution_set(read_shown_equation(c.text)), c.intervals);
    }
    // The cube can be read but gets no solution set, so the error names its power. In the next
    // line the reading itself fails, and solution_set has to pass that on.
    EXPECT_NE(solution_set(read_shown_equation("x<sup>3</sup>>0")).error.find("power 3"), std::string::npos);
    EXPECT_NE(solution_set(read_shown_equation("x>a")).error.find("cannot be read"), std::string::npos);
}

struct SystemSetCase {
    const char *what;
    std::string first, second;
    std::vector<Interval> intervals;
    // True when the whole solutions have no end on at least one side. These rows expect count and
    // sum 0, which here means not counted, and a least or greatest on the bounded side alone.
    bool infinite;
    long double count, sum;
    std::optional<long double> least, greatest;
};

// An end shared by both sets stays if both include it: x<=1 with x>=1 leaves the point 1, x<1 with
// x>=1 leaves nothing. Whole solutions are added up over the pieces. In [-5, 2] there are 8 with
// sum -12 and in [3, 5] there are 3 with sum 12, so the row expects 11 and 0.
TEST(ShownEquation, SystemsOfInequalitiesAndTheirWholeSolutions) {
    const SystemSetCase cases[] = {
        {"a half-open segment", "x>-2,5", "x<u><</u>3", {{-2.5L, 3, false, true}}, false, 6, 3, -2, 3},
        {"open ends on whole numbers", "x>-2", "x<3", {{-2, 3, false, false}}, false, 4, 2, -1, 2},
        {"disjoint", "x<1", "x>1", {}, false, 0, 0, std::nullopt, std::nullopt},
        {"touching, closed", "x<u><</u>1", "x<u>></u>1", {{1, 1, true, true}}, false, 1, 1, 1, 1},
        {"touching, one open", "x<1", "x<u>></u>1", {}, false, 0, 0, std::nullopt, std::nullopt},
        {"unbounded below",
         "x<sup>2</sup>-5x+6>0",
         "x<u><</u>10",
         {{-inf, 2, false, false}, {3, 10, false, true}},
         true,
         0,
         0,
         std::nullopt,
         10},
        {"bounded below only",
         "x>2,5",
         "x<sup>2</sup>+1>0",
         {{2.5L, inf, false, false}},
         true,
         0,
         0,
         3,
         std::nullopt},
        {"an irrational end",
         "x<sup>2</sup><2",
         "x>0",
         {{0, std::sqrt(2.0L), false, false}},
         false,
         1,
         1,
         1,
         1},
        {"no whole number inside",
         "x>0,2",
         "x<0,7",
         {{0.2L, 0.7L, false, false}},
         false,
         0,
         0,
         std::nullopt,
         std::nullopt},
        {"two pieces",
         "x<sup>2</sup>-5x+6<u>></u>0",
         "x<sup>2</sup><u><</u>25",
         {{-5, 2, true, true}, {3, 5, true, true}},
         false,
         11,
         0,
         -5,
         5},
    };
    for (const SystemSetCase &c : cases) {
        SCOPED_TRACE(c.what);
        SolutionSet both = intersect(solution_set(read_shown_equation(c.first)),
                                     solution_set(read_shown_equation(c.second)));
        expect_intervals(both, c.intervals);
        IntegerSolutions z = integer_solutions(both);
        EXPECT_EQ(z.infinite, c.infinite);
        EXPECT_EQ(static_cast<double>(z.count), static_cast<double>(c.count));
        EXPECT_EQ(static_cast<double>(z.sum), static_cast<double>(c.sum));
        EXPECT_EQ(z.least.has_value(), c.least.has_value());
        if (z.least && c.least) {
            EXPECT_EQ(static_cast<double>(*z.least), static_cast<double>(*c.least));
        }
        EXPECT_EQ(z.greatest.has_value(), c.greatest.has_value());
        if (z.greatest && c.greatest) {
            EXPECT_EQ(static_cast<double>(*z.greatest), static_cast<double>(*c.greatest));
        }
    }
    // The second text has an empty right side. An error in one operand must survive the
    // intersection, or an unreadable part would pass as a solved one.
    SolutionSet bad =
        intersect(solution_set(read_shown_equation("x>1")), solution_set(read_shown_equation("x>")));
    EXPECT_FALSE(bad.ok());
}

TEST(ShownEquation, IntegerAnswersByRule) {
    IntegerSolutions segment; // -2 .. 3
    segment.count = 6;
    segment.sum = 3;
    segment.least = -2;
    segment.greatest = 3;
    EXPECT_EQ(integer_answer(segment, "b"), 3);
    // The rule "p" gives 3 here, not the smallest positive number 1. For below_zero it gives
    // nothing, although a greatest number exists.
    EXPECT_EQ(integer_answer(segment, "p"), 3);
    EXPECT_EQ(integer_answer(segment, "m"), -2);
    EXPECT_EQ(integer_answer(segment, "s"), 3);
    EXPECT_EQ(integer_answer(segment, "n"), 6);

    IntegerSolutions below_zero; // -5 .. -1
    below_zero.count = 5;
    below_zero.sum = -15;
    below_zero.least = -5;
    below_zero.greatest = -1;
    EXPECT_EQ(integer_answer(below_zero, "p"), std::nullopt);
    EXPECT_EQ(integer_answer(below_zero, "b"), -1);

    // Without a lower end least stays unset, so "m", "s" and "n" have no answer. The greatest is
    // still known, and "b" returns it.
    IntegerSolutions up_to_4; // x < 5
    up_to_4.infinite = true;
    up_to_4.greatest = 4;
    EXPECT_EQ(integer_answer(up_to_4, "b"), 4);
    EXPECT_EQ(integer_answer(up_to_4, "m"), std::nullopt);
    EXPECT_EQ(integer_answer(up_to_4, "s"), std::nullopt);
    EXPECT_EQ(integer_answer(up_to_4, "n"), std::nullopt);
}

TEST(ShownEquation, AnswersOfSystemsOfInequalities) {
    const std::string segment = " <b>x</b>+ 2,5>0<br> <b>x</b>-3<u><</u>0  "; // -2 .. 3
    const std::string empty = "x>1<br>x<1";
    const std::string half_line = "x>1<br>x>2";
    // Without solutions the right reply depends on the rule: 0 for the count, "нет решения" for
    // the greatest. In the last row the whole solutions run from -(10^23 - 1) to 0, which makes
    // 10^23 of them. A 64-bit integer ends near 1.8 * 10^19, so a count held in one could not give
    // the number the message must show.
    const SystemCase cases[] = {
        {"the count", segment, ans("n", "c", " 6"), nullptr},
        {"the sum", segment, ans("s", "c", " 3"), nullptr},
        {"the greatest", segment, ans("b", "c", " 3"), nullptr},
        {"the least", segment, ans("m", "c", "-2"), nullptr},
        {"the greatest, wrong", segment, ans("b", "c", " 2"), "should be 3"},
        {"the count, wrong", segment, ans("n", "c", " 5"), "should be 6"},
        {"нет решения with solutions", segment, ans("b", "c", no_solution), "there are whole solutions"},
        {"no solution", empty, ans("b", "c", no_solution), nullptr},
        {"no solution, a number", empty, ans("b", "c", " 0"), "should be \"нет решения\""},
        {"no solution counted", empty, ans("n", "c", " 0"), nullptr},
        {"infinitely many: the least", half_line, ans("m", "c", " 3"), nullptr},
        {"infinitely many: the count", half_line, ans("n", "c", " 7"), "infinitely many"},
        {"an unreadable part", "x>1<br>x>b", ans("n", "c", " 1"), "part 2: the shown text"},
        {"a segment closed at the top", "x<u><</u>3<br>x>0", ans("n", "c", " 3"), nullptr},
        {"a count beyond 64 bits", "x>-100000000000000000000000<br>x<1", ans("n", "c", " 5"),
         "(whole solutions: 100000000000000000000000, least"},
    };
    for (const SystemCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = verify_inequality_system_answer(c.html, c.answer);
        if (c.fault == nullptr) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            EXPECT_NE(message.find("the shown system \"" + to_utf8(c.html) + "\""), std::string::npos)
                << message;
        }
    }
}

} // namespace
} // namespace varitask::checks
