#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "variants/attempts.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

/// Fixed letters: every draw gives the value written (width 0).
std::string letters(int a, int b, int c, int d = 1) {
    return "a=0;as=" + std::to_string(a) + ";b=0;bs=" + std::to_string(b) + ";c=0;cs=" + std::to_string(c) +
           ";d=0;ds=" + std::to_string(d) + ";e=0;es=1;f=0;fs=1;fz=1;g=0;gs=1;gz=1;";
}

class KindsTest : public ::testing::Test {
protected:
    AcceptedTask run(const std::string &keyword, const std::string &tpl, const std::string &params,
                     const char *rule = "n", const char *precision = "n",
                     OptionMode option_mode = OptionMode::one_letter) {
        s.task_template = cp(tpl);
        s.param_line = params;
        s.display_mode = "n";
        s.answer_rule = rule;
        s.answer_precision = precision;
        s.restriction_text = "nd";
        s.question_text = cp("Задание № 1<br>");
        return run_attempts(s, services, draws, keyword, "n", option_mode, memory, "b.zbk, task 1");
    }

    ProgramState s;
    RecordingCanvas canvas{"/work"};
    Services services{&canvas, "/work"};
    RandomStream draws{3};
    PressMemory memory;
};

TEST_F(KindsTest, SystemFeedsPartOnesAnswerIntoPartTwo) {
    AcceptedTask t = run("kv_urs", "x+b=0|x-пр=c", letters(1, -5, 9));
    EXPECT_EQ(t.answer.answer, " 14");
    EXPECT_EQ(t.roots[1][1], " 5");
    EXPECT_EQ(t.roots[1][2], " 14");
    EXPECT_EQ(to_utf8(t.html), " <b>x</b>-5=0  <br> <b>x</b>-5= 9  ");
}

TEST_F(KindsTest, SystemOfThreePartsShowsEveryPartItsAnswerIsMadeOf) {
    // x^2-5x+6=0 gives 2 and 3; x-2=1 and x-3=1 give 3 and 4.
    AcceptedTask t = run("kv_urs", "x^2+bx+c=0|x-пр=a\\x-пр2=d", letters(1, -5, 6, 1));
    EXPECT_EQ(t.answer.answer, " 7");
    EXPECT_EQ(t.roots[1][3], " 4");
    EXPECT_NE(to_utf8(t.html).find("<br> <b>x</b>-3= 1"), std::string::npos) << to_utf8(t.html);
}

TEST_F(KindsTest, SystemUnderTheSumRuleAddsEachPartsRootsOnce) {
    // x-5=0 gives 5; x^2-5x+6=0 has the roots 2 and 3, whose sum is the answer.
    AcceptedTask t = run("kv_urs", "x+b=0|x^2-прx+c=0", letters(1, -5, 6), "s");
    EXPECT_EQ(t.answer.answer, " 5");
}

TEST_F(KindsTest, RootEquationUnderTheSumRuleAddsOnlyTheRootsThatStay) {
    // sqrt(x^2-4) = sqrt(3x): x^2-3x-4=0 gives 4 and -1; at -1 both radicands are negative.
    AcceptedTask t = run("sq1urv", "{ch}{12/sq/x}{s/2}{12/ - 4}{zn}{1}{dr/=}{ch}{12/sq/3x}{zn}{1}{dr/ }",
                         letters(1, 1, 1), "s", "c");
    EXPECT_EQ(t.answer.answer, " 4");
}

TEST_F(KindsTest, FractionalIdentityIsDrawnAgain) {
    // 8/(x-8) = 8/(x-8) holds for every x but 8: no answer a key could mark.
    EXPECT_THROW(
        run("dr_urv", "{ch}{12/a}{zn}{12/x + b}{dr/=}{ch}{12/c}{zn}{12/x + d}{dr/ }", letters(8, -8, 8, -8)),
        Refused);
}

TEST_F(KindsTest, RootEquationDropsTheRootOutsideTheRoot) {
    // sqrt(x+5) = x-1: x+5 = (x-1)^2 gives 4 and -1; at -1 the right side is negative.
    AcceptedTask t =
        run("sq1urv", "{ch}{12/sq/x+a\\}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }", letters(5, 1, -1), "n", "c");
    EXPECT_EQ(t.answer.answer, " 4");
    EXPECT_TRUE(t.root_start);
    EXPECT_EQ(t.root_html, "<img src='ImageF/www 1.bmp'>");
    EXPECT_EQ(t.root_question, cp("Задание № 1<br>"));
    EXPECT_EQ(memory.derived, "x+5\\=(x+-1)^2");
}

TEST_F(KindsTest, RootEquationUnderTheSumRuleLeavesOutTheSecondRootThatFails) {
    // sqrt(x+7) = x+1: x+7 = (x+1)^2 gives 2 and -3; at -3 the right side is negative.
    AcceptedTask t =
        run("sq1urv", "{ch}{12/sq/x+a\\}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }", letters(7, 1, 1), "s", "c");
    EXPECT_EQ(t.answer.answer, " 2");
}

TEST_F(KindsTest, RootEquationKeepsTheRootThatStandsUnlessBothAreKeyed) {
    // sqrt(x+5) = x-1 has the root 4; -1 solves only the squared equation. A key of one letter
    // shows -1 as a wrong option; with no option list nothing shows it; a key of two letters would
    // mark it, so such a draw never passes.
    const char *tpl = "{ch}{12/sq/x+a\\}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }";
    struct Case {
        int option_mode;
        const char *second;
    } cases[] = {{0, "-1"}, {2, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option_mode);
        AcceptedTask t =
            run("sq1urv", tpl, letters(5, 1, -1), "b", "c", static_cast<OptionMode>(c.option_mode));
        EXPECT_EQ(t.answer.answer, " 4");
        EXPECT_EQ(t.answer.second, c.second);
    }
    EXPECT_THROW(run("sq1urv", tpl, letters(5, 1, -1), "b", "c", OptionMode::two_letters), Refused);
}

TEST_F(KindsTest, RootEquationWithoutRootIsNoSolutionOrDrawnAgain) {
    // sqrt(x+1) = x+5 has no root.
    const char *tpl = "{ch}{12/sq/x+a\\}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }";
    EXPECT_EQ(run("sq1urv", tpl, letters(1, 1, 5), "n", "n").answer.answer, cp("нет решения"));
    try {
        run("sq1urv", tpl, letters(1, 1, 5), "n", "c");
        FAIL() << "a root equation that never has a whole root is refused";
    } catch (const Refused &refused) {
        EXPECT_NE(std::string(refused.what()).find("no root of the derived equation fits"), std::string::npos)
            << refused.what();
    }
}

TEST_F(KindsTest, FractionalEquationSolvesOverTheCommonDenominator) {
    // (x-3)/(x+1) = 2 gives x = -5.
    AcceptedTask t =
        run("dr_urv", "{ch}{12/x-a}{zn}{12/x+c}{dr/=}{ch}{12/2}{zn}{1}{dr/ }", letters(3, 1, 1), "n", "c");
    EXPECT_EQ(t.answer.answer, "-5");
    EXPECT_EQ(t.html, "<img src='ImageF/www 1.bmp'>");
}

TEST_F(KindsTest, FractionalEquationExcludesARootOfItsDenominator) {
    // (x^2-4)/(x-2) = 0: 2 is excluded, -2 is the answer; the excluded root stays a tempting option.
    const char *tpl = "{ch}{12/x}{s/2}{12/-a}{zn}{12/x-c}{dr/=}{ch}{12/0}{zn}{1}{dr/ }";
    AcceptedTask t = run("dr_urv", tpl, letters(4, 1, 2), "n", "c");
    EXPECT_EQ(t.answer.answer, "-2");
    EXPECT_EQ(t.answer.second, " 2");
    // With two letters in the key the excluded root is never keyed.
    EXPECT_EQ(run("dr_urv", tpl, letters(4, 1, 2), "b", "c", OptionMode::two_letters).answer.second, "");
}

TEST_F(KindsTest, FractionalEquationWhoseOnlyRootIsExcludedIsDrawnAgain) {
    // x/(x-2) = 2/(x-2): the only root 2 is excluded.
    EXPECT_THROW(run("dr_urv", "{ch}{12/x}{zn}{12/x-a}{dr/=}{ch}{12/a}{zn}{12/x-a}{dr/ }", letters(2, 1, 1)),
                 Refused);
}

TEST_F(KindsTest, FractionalEquationOfAnotherFormIsRefused) {
    EXPECT_THROW(run("dr_urv", "{ch}{12/x}{zn}{12/x+a}{dr/>}{ch}{12/1}{zn}{1}{dr/ }", letters(2, 1, 1)),
                 Refused);
}

TEST_F(KindsTest, SystemOfInequalitiesAnswersAboutItsIntegerSolutions) {
    // x-4 < 0 and x+5 >= 0: the integers -5 .. 3.
    struct Case {
        const char *rule, *answer, *second;
    } cases[] = {{"b", " 3", "-5"}, {"m", "-5", " 3"}, {"s", "-9", ""}, {"n", " 9", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        AcceptedTask t = run("kv_nrs", "x+b<0|x+c]0", letters(1, -4, 5), c.rule, "c");
        EXPECT_EQ(t.answer.answer, c.answer);
        EXPECT_EQ(t.answer.second, c.second);
        EXPECT_EQ(to_utf8(t.html), " <b>x</b>-4<0  <br> <b>x</b>+ 5<u>></u>0  ");
    }
}

TEST_F(KindsTest, SystemOfInequalitiesWithoutEndIsDrawnAgain) {
    // x < 4 and x < -5: no least integer solution.
    EXPECT_THROW(run("kv_nrs", "x+b<0|x+c<0", letters(1, -4, 5), "m", "c"), Refused);
    EXPECT_EQ(run("kv_nrs", "x+b<0|x+c<0", letters(1, -4, 5), "b", "c").answer.answer, "-6");
    // x > 4 and x < -5: no solution at all.
    EXPECT_EQ(run("kv_nrs", "x+b>0|x+c<0", letters(1, -4, 5), "n", "c").answer.answer, " 0");
}

} // namespace
} // namespace varitask
