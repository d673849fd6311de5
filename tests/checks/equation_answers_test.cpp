/*
 * Tests the checks that compare an accepted answer with the equation or system the pupil is shown.
 * verify_answer and verify_system_answer return an empty message for an accepted answer and
 * otherwise a text naming the reason, of which the tables hold a telling part. Single equations
 * mostly go through run_answer_cases; one test instead lets the engine generate equations and
 * checks its own key against the text it shows. Systems have their own table and loop at the end,
 * because their expected value is a sum of roots.
 */
#include "checks/equation_answers.h"

#include "answer_cases.h"

#include "core/cp1251.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/state.h"
#include "engine/kv_ur.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varitask::checks {
namespace {

using cases::ans;
using cases::any_number;
using cases::no_solution;
using cases::SystemCase;

// ---------------------------------------------------------------------------------------------
// Answers of single equations

struct AnswerCase {
    const char *what;
    // The equation as shown, where <b> and <sup> tags and uneven spaces may occur; plain text such
    // as "x+a=0" is read as well.
    std::string text;
    AcceptedAnswer answer;
    const char *fault; ///< nullptr: accepted; else a part of the message
};

// Reading and verifying are chained: a text that cannot be read is also reported through the
// message of verify_answer, so such cases fit the same table.
void run_answer_cases(const std::vector<AnswerCase> &cases) {
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = verify_answer(read_shown_equation(c.text), c.answer);
        // The null test has to come first, since std::string::find must not be given a null
        // pointer.
        if (c.fault == nullptr) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            // Every refusal must also quote the shown equation, tags included, converted to UTF-8
            // like the rest of the message.
            EXPECT_NE(message.find(to_utf8(c.text)), std::string::npos) << message;
        }
    }
}

// Equals (x-2)(x-3)=0: the larger root is 3, the smaller 2, the sum 5. Several tests below rely on
// these numbers.
const std::string roots_2_3 = " <b>x</b><sup>2</sup>-5<b>x</b>+ 6=0  ";

/// The key of a linear task as the builder writes it with rule "n" and precision "n": the engine's
/// root as number text, cut to 5 decimals.
std::string engine_key(const ProgramState &s) {
    // The engine's normal form is kof1*x + kof0 = 0, so the root is -kof0/kof1. The caller must
    // rule out kof1 == 0 first.
    std::string t = num_to_text(-s.kof0 / s.kof1);
    std::size_t point = t.find('.');
    // Keeps the point and five digits after it, hence 6. The rest is cut, not rounded:
    // .666666666666667 becomes .66666, while 1.625 is short enough to stay as it is.
    if (point != std::string::npos && t.size() > point + 6)
        t.resize(point + 6);
    return t;
}

TEST(ShownEquation, FlagsTheEnginesKeyExactlyOnTemplatesItReadsOtherwise) {
    const std::string line = "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;"
                             "g=1;gs=1;gz=1;";
    struct Family {
        const char *tpl;
        bool engine_reads_as_shown;
    };
    // True marks templates where the engine's key must be accepted for every solvable draw. False
    // marks those where its normal form can differ from the shown text, so that some keys must be
    // refused.
    const Family families[] = {
        {"a(x+b)=c", true}, {"e(x+c)+ex=d", true}, {"ax+b=cx+d", true},   {"-(x+b)=a", true},
        {"-ex+c=0", false}, {"x-ex=c", false},     {"x-e(x+c)=0", false}, {"-ax+b=c", false},
    };
    for (const Family &f : families) {
        int flagged = 0, solved = 0;
        for (int seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::string(f.tpl) + " seed " + std::to_string(seed));
            RandomStream draws(static_cast<std::uint64_t>(seed));
            // A fresh state for each seed: kv_ur leaves kof0 and kof1 in it, and engine_key reads
            // them after the call.
            ProgramState s;
            s.display_mode = "n";
            std::string text = tochka(kv_ur(s, draws, f.tpl, line));
            // Without an x term there is no single root, and engine_key would divide by zero.
            if (s.kof1 == 0)
                continue;
            ++solved;
            std::string message = verify_answer(read_shown_equation(text), ans("n", "n", engine_key(s)));
            if (f.engine_reads_as_shown) {
                EXPECT_EQ(message, "") << text;
            } else if (!message.empty()) {
                // Not every draw of such a template need be refused, so refusals are counted
                // instead of demanded per seed. Each one must still quote the shown equation.
                ++flagged;
                EXPECT_NE(message.find("the shown equation \"" + to_utf8(text) + "\""), std::string::npos)
                    << message;
            }
        }
        SCOPED_TRACE(f.tpl);
        // Guards against an empty pass: at least 21 of the 30 draws must have had a root to check.
        EXPECT_GT(solved, 20);
        if (!f.engine_reads_as_shown) {
            // At least one refusal per template proves that the difference is noticed at all.
            EXPECT_GT(flagged, 0);
        }
    }
}

TEST(ShownEquation, AnswerRulesOnTwoRoots) {
    // The same roots 2 and 3 with a negative leading coefficient, which must not disturb the
    // reading.
    const std::string minus_x2 = " -<b>x</b><sup>2</sup>+ 5<b>x</b>-6=0  ";
    // The roots are -2 and 2, so the sum is 0. The second answer "- 2" has a space after its sign
    // and must still count as the root -2.
    const std::string square_4 = " <b>x</b><sup>2</sup>-4=0  ";
    // The roots are -3 and -2. Rules b and p both ask for the larger one, but p also demands a
    // positive answer and so refuses -2.
    const std::string negative_roots = " <b>x</b><sup>2</sup>+ 5<b>x</b>+ 6=0  ";
    // Under rule s a double root counts twice: 1 + 1 = 2.
    const std::string double_root = " (<b>x</b>-1)<sup>2</sup>=0  ";
    // The roots are -3 and 0, so the sum equals the smaller root, and m and s accept the same
    // answer.
    const std::string zero_root = " <b>x</b><sup>2</sup>+ 3<b>x</b>=0  ";
    run_answer_cases({
        {"p: the larger", roots_2_3, ans("p", "n", " 3"), nullptr},
        {"b: the larger", roots_2_3, ans("b", "n", " 3"), nullptr},
        {"m: the smaller", roots_2_3, ans("m", "n", " 2"), nullptr},
        {"s: the sum", roots_2_3, ans("s", "n", " 5"), nullptr},
        {"n: either root", roots_2_3, ans("n", "n", " 2"), nullptr},
        {"n: the other root too", minus_x2, ans("n", "n", " 3"), nullptr},
        {"b given the smaller", roots_2_3, ans("b", "n", " 2"), "the larger root: 3"},
        {"m given the larger", roots_2_3, ans("m", "n", " 3"), "the smaller root: 2"},
        {"s given a root", roots_2_3, ans("s", "n", " 3"), "the sum of the roots: 5"},
        {"n given no root", roots_2_3, ans("n", "n", " 4"), "its roots are 2 and 3"},
        {"p on negative roots", negative_roots, ans("p", "n", "-2"), "not positive"},
        {"b on negative roots", negative_roots, ans("b", "n", "-2"), nullptr},
        {"x^2 = 4: m", square_4, ans("m", "c", "-2"), nullptr},
        {"x^2 = 4: s", square_4, ans("s", "c", " 0"), nullptr},
        {"x^2 = 4: b, the second answer as written", square_4, ans("b", "c", " 2", "- 2", 1), nullptr},
        {"a double root: s counts it twice", double_root, ans("s", "c", " 2"), nullptr},
        {"a double root: b", double_root, ans("b", "c", " 1"), nullptr},
        {"roots 0 and -3: b", zero_root, ans("b", "c", " 0"), nullptr},
        {"roots 0 and -3: m", zero_root, ans("m", "c", "-3"), nullptr},
        {"roots 0 and -3: s", zero_root, ans("s", "c", "-3"), nullptr},
    });
}

TEST(ShownEquation, NoSolutionAnyNumberAndTheDegree) {
    // The x terms cancel and leave 1 = 0, which no x satisfies.
    const std::string parallel = " 2<b>x</b>+ 1=2<b>x</b>  ";
    // Leaves 0 = 0, which holds for every x, so only the words "любое число" are accepted,
    // whatever the rule.
    const std::string zero = " 0<b>x</b>=0  ";
    const std::string no_real = " <b>x</b><sup>2</sup>+ 1=0  ";
    // Degree and kind are judged before the value: 0 does solve the cubic and -1 the product of
    // three groups, yet both are refused, as is 2, the boundary of the inequality. Positions in a
    // message count from 1, so the letter a in "x+a=0" is character 3.
    run_answer_cases({
        {"no root: нет решения", parallel, ans("n", "n", no_solution), nullptr},
        {"no root: a number", parallel, ans("n", "n", " 1"), "has no real root"},
        {"no real root: нет решения", no_real, ans("b", "n", no_solution), nullptr},
        {"no real root: a number", no_real, ans("b", "n", " 1"), "should be \"нет решения\""},
        {"every x: любое число", zero, ans("n", "n", any_number), nullptr},
        {"every x: любое число with any rule", zero, ans("s", "c", any_number), nullptr},
        {"every x: a number", zero, ans("n", "n", " 0"), "should be \"любое число\""},
        {"every x: нет решения", zero, ans("n", "n", no_solution), "it holds for every x"},
        {"roots: любое число", roots_2_3, ans("n", "n", any_number), "its roots are 2 and 3"},
        {"roots: нет решения", roots_2_3, ans("b", "n", no_solution), "its roots are 2 and 3"},
        {"an empty answer", roots_2_3, ans("n", "n", ""), "the answer is empty"},
        {"not a number", roots_2_3, ans("n", "n", " 2x"), "is not a number"},
        {"x^3 shown", " <b>x</b><sup>3</sup>+ 13<b>x</b>=0  ", ans("n", "n", " 0"), "power 3"},
        {"three groups", "(x+1)(x-2)(x+3)=0", ans("n", "n", "-1"), "power 3"},
        {"an inequality", " <b>x</b>+ 6> 4<b>x</b>  ", ans("n", "n", " 2"), "is an inequality (>)"},
        {"an unreadable text", "x+a=0", ans("n", "n", " 2"), "cannot be read at character 3"},
    });
}

TEST(ShownEquation, TheTrapsOfTemplatesTheEngineReadsOtherwise) {
    // -ax with a = 8: the engine's normal form is 8x - 13, so its key says 13/8.
    const std::string minus_letter = " - 8<b>x</b>-6= 7  ";
    // -ex with e = -3 is shown "--3x": the pupil solves 3x + 10 = 0, the engine -3x + 10 = 0.
    const std::string double_minus = " --3<b>x</b>+ 10=0  ";
    // x - e(x + c) with e = 8: the pupil's -7x - 32, the engine's 9x + 32.
    const std::string minus_multiplier = " <b>x</b>- 8(<b>x</b>+ 4)=0  ";
    // Each text is tried with both answers, and the shown text decides. For the last one the pupil
    // gets -32/7, cut to -4.57142, and the engine -32/9, cut to -3.55555. The expected part gives
    // only the first digits of the root, since any matching part of the message is enough.
    run_answer_cases({
        {"the engine's answer to -ax", minus_letter, ans("n", "3", " 1.625"), "its root is -1.625"},
        {"the pupil's answer to -ax", minus_letter, ans("n", "3", "-1.625"), nullptr},
        {"the engine's answer to --3x", double_minus, ans("n", "n", " 3.33333"),
         "its root is -3.33333333333"},
        {"the pupil's answer to --3x", double_minus, ans("n", "n", "-3.33333"), nullptr},
        {"the engine's answer to -e(x+c)", minus_multiplier, ans("n", "n", "-3.55555"),
         "its root is -4.57142"},
        {"the pupil's answer to -e(x+c)", minus_multiplier, ans("n", "n", "-4.57142"), nullptr},
    });
}

TEST(ShownEquation, PrecisionFlags) {
    // The root 2/3 tells cutting from rounding: .66666 is accepted and .66667 refused.
    const std::string two_thirds = " 3<b>x</b>=2  ";
    // Negative values are cut toward zero, so -.66666 is the accepted form here.
    const std::string minus_two_thirds = "-3<b>x</b>=2";
    const std::string decimals = " 0,5<b>x</b>+1,25= 0,5"; // x = -1.5
    // Flag "n" allows up to five decimals, "c" wants a whole number, and a digit is the largest
    // number of decimals allowed: -1.5 passes with "1" and fails with "0". The shown text and the
    // answer may both use a decimal comma.
    run_answer_cases({
        {"n: cut to 5 decimals", two_thirds, ans("n", "n", " .66666"), nullptr},
        {"n: cut, negative", minus_two_thirds, ans("n", "n", "-.66666"), nullptr},
        {"n: rounded instead of cut", two_thirds, ans("n", "n", " .66667"), "is not what the equation asks"},
        {"n: rounded, negative", minus_two_thirds, ans("n", "n", "-.66667"), "is not what the equation asks"},
        {"n: more than 5 decimals", two_thirds, ans("n", "n", " .666666666666667"), "more than 5 decimals"},
        {"n: cut one step too far", two_thirds, ans("n", "n", " .66665"), "is not what the equation asks"},
        {"n: a short exact answer", decimals, ans("n", "n", "-1.5"), nullptr},
        {"n: a comma in the answer", decimals, ans("n", "n", "-1,5"), nullptr},
        {"1 decimal", decimals, ans("n", "1", "-1.5"), nullptr},
        {"0 decimals", decimals, ans("n", "0", "-1.5"), "has 1 decimals, precision \"0\" allows 0"},
        {"an empty flag counts as 0", decimals, ans("n", "", "-1.5"), "allows 0"},
        {"c: not whole", decimals, ans("n", "c", "-1.5"), "not written as a whole number"},
        {"c: whole", roots_2_3, ans("m", "c", " 2"), nullptr},
        {"2 decimals, digits differ", two_thirds, ans("n", "2", " .67"), "is not what the equation asks"},
    });
}

TEST(ShownEquation, RestrictionLinesAndTheSecondAnswer) {
    // A restriction may rule out roots, so b also accepts the other root or "нет решения", and s
    // accepts 5 as well as 3 alone; a number that is no root, or a negative answer under p, is
    // still refused. The second answer is checked in modes 1 and 2 but ignored in mode 0, and an
    // empty one passes in mode 1.
    run_answer_cases({
        {"restricted: the other root", roots_2_3, ans("b", "n", " 2", "", 0, true), nullptr},
        {"restricted: нет решения", roots_2_3, ans("b", "n", no_solution, "", 0, true), nullptr},
        {"restricted: s keeps both", roots_2_3, ans("s", "n", " 5", "", 0, true), nullptr},
        {"restricted: s keeps one", roots_2_3, ans("s", "n", " 3", "", 0, true), nullptr},
        {"restricted: not a root", roots_2_3, ans("b", "n", " 4", "", 0, true), "a root or"},
        {"restricted: p still positive", " <b>x</b><sup>2</sup>+ 5<b>x</b>+ 6=0  ",
         ans("p", "n", "-2", "", 0, true), "not positive"},
        {"mode 1: the second answer a root", roots_2_3, ans("b", "n", " 3", " 2", 1), nullptr},
        {"mode 1: the second answer not a root", roots_2_3, ans("b", "n", " 3", " 4", 1),
         "the second answer \" 4\""},
        {"mode 2: the second answer not a root", roots_2_3, ans("b", "n", " 3", " 4", 2), "is not a root"},
        {"mode 0: the second answer is not marked", roots_2_3, ans("b", "n", " 3", " 4", 0), nullptr},
        {"mode 1: no second answer", roots_2_3, ans("b", "n", " 3", "", 1), nullptr},
    });
}

// ---------------------------------------------------------------------------------------------
// Systems of equations

TEST(ShownEquation, SystemsAnswerTheSumOfTheLastPartsRoots) {
    // Both parts have the root 3. Only the last part counts, so 3 is accepted and 6, the total
    // over both parts, is refused.
    const std::string linear = " <b>x</b>+ 2=5<br> <b>x</b>-3=0  ";
    // The last part has the roots 2 and 3, so the answer is 5. The root 1 of the first part plays
    // no role.
    const std::string quadratic = " <b>x</b>-1=0<br> <b>x</b><sup>2</sup>-5<b>x</b>+ 6=0  ";
    // In a system a double root is added once: the answer is 1, not 2, unlike rule s on a single
    // equation.
    const std::string double_root = "x=1<br> <b>x</b><sup>2</sup>-2<b>x</b>+ 1=0";
    // Rule p and the precision flag apply to the sum, not to single roots. Faults inside a part
    // name its number, and words such as "нет решения" are refused because a sum must be a number.
    const SystemCase cases[] = {
        {"a linear second part", linear, ans("n", "n", " 3"), nullptr},
        {"part 1 is not added", linear, ans("n", "n", " 6"), "should be the sum of the roots"},
        {"both roots of part 2", quadratic, ans("b", "n", " 5"), nullptr},
        {"one root only", quadratic, ans("b", "n", " 3"), "its roots are 2 and 3"},
        {"one root left by a restriction", quadratic, ans("b", "n", " 3", "", 0, true), nullptr},
        {"a double root counts once", double_root, ans("n", "n", " 1"), nullptr},
        {"a double root twice", double_root, ans("n", "n", " 2"), "its double root is 1"},
        {"rule s adds root 1 again", quadratic, ans("s", "n", " 7"), "should be the sum"},
        {"rule p wants a positive sum", "x=1<br>x+2=0", ans("p", "n", "-2"), "is not positive"},
        {"precision applies to the sum", "x=1<br>3x=2", ans("n", "n", " .66666"), nullptr},
        {"one part only", "x=1", ans("n", "n", " 1"), "has one part only"},
        {"an unreadable part", "x=1<br>x+a=0", ans("n", "n", " 1"), "part 2: the shown text"},
        {"an inequality part", "x=1<br>x>2", ans("n", "n", " 1"), "part 2: the shown equation"},
        {"no real root in part 2", "x=1<br>x<sup>2</sup>+1=0", ans("n", "n", " 0"), "has no real root"},
        {"part 2 holds for every x", "x=1<br>x=x", ans("n", "n", " 0"), "holds for every x"},
        {"not a number", quadratic, ans("n", "n", no_solution), "is not a number"},
    };
    for (const SystemCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the whole HTML instead of a read equation, since the parts are separated by <br>.
        std::string message = verify_system_answer(c.html, c.answer);
        if (c.fault == nullptr) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            // The quote covers the entire system with its tags, even when only one part is at
            // fault.
            EXPECT_NE(message.find("the shown system \"" + to_utf8(c.html) + "\""), std::string::npos)
                << message;
        }
    }
}

} // namespace
} // namespace varitask::checks
