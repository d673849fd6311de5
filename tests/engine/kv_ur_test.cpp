/*
 * Checks kv_ur as a whole and the inequality function built around it. kv_ur draws the letters of
 * a template, fills the coefficient tables of the program state, reduces the equation to kof2,
 * kof1 and kof0 with the right side moved to the left, and returns the display text. inequality
 * finds the relation sign, has the template worked as an equation, and puts the shown sign back
 * into the text. Script values are chosen so that the results can be worked out by hand.
 */
#include "engine_fixture.h"

#include "core/refused.h"
#include "engine/inequality.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

using ::testing::HasSubstr;

// GoogleTest builds a new fixture for each test, so state and draws start afresh and nothing
// carries over between tests.
class KvUr : public ::testing::Test {
protected:
    void SetUp() override { s.display_mode = "n"; }
    ProgramState s;
    RandomStream draws{3};
};

// A draw r gives floor(width * r) + start. a is floor(18 * 0.5) + 2 = 11, b is floor(18 * 0.1) -
// 20 = -19, and c is floor(10 * 0.25) + 1 = 3.
TEST_F(KvUr, DrawsFillTablesNormalFormAndText) {
    draws.set_script({0.5, 0.1, 0.25});
    std::string text =
        kv_ur(s, draws, "ax^2+bx+c=0",
              "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;");
    EXPECT_EQ(text, "  11<b>x</b><sup>2</sup>-19<b>x</b>+ 3=0  ");
    EXPECT_EQ(s.coef_A2[1], 11);
    EXPECT_EQ(s.coef_A1[1], -19);
    EXPECT_EQ(s.coef_A0[1], 3);
    EXPECT_EQ(s.kof2, 11);
    EXPECT_EQ(s.kof1, -19);
    EXPECT_EQ(s.kof0, 3);
}

TEST_F(KvUr, TablesAreClearedUnlessKlNew) {
    s.coef_A0[0] = 42; // entry 0 is never written
    s.coef_A0[2] = 9;
    s.coef_As[3] = 2.5f;
    draws.set_script({0.5});
    kv_ur(s, draws, "x+c=0", fixed_param_line);
    EXPECT_EQ(s.coef_A0[1], 6);
    EXPECT_EQ(s.coef_A0[2], 0);
    EXPECT_EQ(s.coef_As[3], 0);
    EXPECT_EQ(s.coef_A0[0], 42);

    // With kl_new at 1 the old entries stay, and only those this run draws are overwritten: entry
    // 1 becomes floor(10 * 0.25) + 1 = 3.
    s.kl_new = 1;
    s.coef_A0[2] = 9;
    s.coef_As[3] = 2.5f;
    draws.set_script({0.25});
    kv_ur(s, draws, "x+c=0", fixed_param_line);
    EXPECT_EQ(s.coef_A0[1], 3); // this run's draws still start at entry 1
    EXPECT_EQ(s.coef_A0[2], 9);
    EXPECT_EQ(s.coef_As[3], 2.5f);
}

TEST_F(KvUr, InstantiatedTemplateWithKlNewUsesTheGivenTables) {
    // As the x-flagged tasks come: numbers in place of the letters, the tables filled before.
    s.kl_new = 1;
    s.coef_A2[1] = 11;
    s.coef_A1[1] = -19;
    s.coef_A0[1] = 3;
    // The placeholder A01 reads entry 1 of coef_A0, which is 3. Moved to the left side it cancels
    // the constant 3, so kof0 ends at 0.
    EXPECT_EQ(kv_ur(s, draws, "11x^2-19x+3=A01", fixed_param_line),
              " 11<b>x</b><sup>2</sup>-19<b>x</b>+3=A01  ");
    EXPECT_EQ(s.kof2, 11);
    EXPECT_EQ(s.kof1, -19);
    EXPECT_EQ(s.kof0, 0);
    EXPECT_EQ(s.coef_A2[1], 11);
}

TEST_F(KvUr, FactorOfAFractionWithTheFixedLine) {
    // The fractional engine's call: factor text + "=0"; the root is -kof0/kof1.
    draws.set_script({0.5, 0.5});
    // d is floor(10 * 0.5) - 10 = -5, so the root is 5.
    kv_ur(s, draws, "x+d=0", fixed_param_line);
    EXPECT_EQ(s.kof1, 1);
    EXPECT_EQ(s.kof0, -5);
    draws.set_script({0.5, 0.25});
    kv_ur(s, draws, "ax+b=0", fixed_param_line);
    EXPECT_EQ(s.kof1, 11);
    EXPECT_EQ(s.kof0, -16);
}

TEST_F(KvUr, BadTemplatesAreRefusedNamingTheTemplateAndChangeNothing) {
    s.coef_A0[1] = 7;
    s.kof1 = 5;
    // Taken before the loop, so the later cases also show that the earlier refusals left nothing
    // behind.
    const ProgramState before = s;
    const struct {
        std::string tpl, line, message;
    } cases[] = {
        {"ax^2+bx+c", fixed_param_line, "no \"=\""},
        {"x+x+x+x+x+x+x+x+x+x+x=0", fixed_param_line, "more than 10 x terms"},
        {"(x+1)+(x+1)+(x+1)+(x+1)+(x+1)+(x+1)=(x+1)+(x+1)+(x+1)+(x+1)+(x+1)", fixed_param_line,
         "more than 10 group multipliers"},
        {"ax^2+bx+c=0", "a=18;as=2;b=18;bs=-20;", "parameter line"},
        {"-(x)-(x+1)=0", fixed_param_line, "has no multiplier"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tpl);
        try {
            kv_ur(s, draws, c.tpl, c.line);
            ADD_FAILURE() << "not refused";
        } catch (const Refused &refused) {
            EXPECT_THAT(refused.what(), HasSubstr("template \"" + c.tpl + "\""));
            EXPECT_THAT(refused.what(), HasSubstr(c.message));
        }
        EXPECT_EQ(s.coef_A0, before.coef_A0);
        EXPECT_EQ(s.kof1, before.kof1);
    }
}

// The first "=" ends the left side and the second is passed over, so the result is that of x = 3,
// or x - 3 = 0.
TEST_F(KvUr, TwoEqualSignsReadTheSecondAsRightSide) {
    // x<=3 written by a task author reaches the engine as x==3.
    kv_ur(s, draws, "x==3", fixed_param_line);
    EXPECT_EQ(s.kof1, 1);
    EXPECT_EQ(s.kof0, -3);
}

// Positions count from 1, and 0 means that no sign was found. The square brackets stand for the
// signs with "or equal" and are shown underlined; they win over a plain "<" or ">" wherever they
// stand in the text.
TEST(Inequality, SignIsFoundInItsOrder) {
    const struct {
        const char *text;
        std::size_t position;
        const char *shown;
    } cases[] = {
        {"x<3", 2, "<"},
        {"x>3", 2, ">"},
        {"x[3", 2, "<u><</u>"},
        {"x]3", 2, "<u>></u>"},
        {"x<3]2", 4, "<u>></u>"}, // "]" wins over "<"
        {"x>3[2<1", 4, "<u><</u>"},
        {"x-3", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        InequalitySign sign = find_inequality_sign(c.text);
        EXPECT_EQ(sign.position, c.position);
        EXPECT_EQ(sign.shown, c.shown);
    }
    // A text without a sign keeps the start value.
    EXPECT_EQ(find_inequality_sign("x-3", {5, ">"}).position, 5u);
}

TEST(Inequality, ShownSignReplacesTheEqualSignInModeN) {
    ProgramState s;
    s.display_mode = "n";
    RandomStream draws;
    draws.set_script({0.5, 0.1, 0.25});
    EXPECT_EQ(inequality(s, draws, "ax^2+bx+c]0", fixed_param_line),
              "  11<b>x</b><sup>2</sup>-19<b>x</b>+ 3<u>></u>0  ");
    EXPECT_EQ(s.kof2, 11);
    EXPECT_EQ(s.kof0, 3);
    // The x on the right is moved over, so kof1 is 2 - 1 = 1.
    EXPECT_EQ(inequality(s, draws, "2x-4[x", fixed_param_line), " 2<b>x</b>-4<u><</u><b>x</b>  ");
    EXPECT_EQ(s.kof1, 1);
    // The "<" is turned into "=" for the engine, which then works on "x==3"; in the text only the
    // first "=" becomes the sign again.
    EXPECT_EQ(inequality(s, draws, "x<=3", fixed_param_line), " <b>x</b><=3  ");
    s.display_mode = "o";
    EXPECT_EQ(inequality(s, draws, "x>3", fixed_param_line), " ");
    EXPECT_EQ(s.kof0, -3);
}

// The sign is passed on from call to call and updated by each half, so a caller can read position
// and shown form after the call.
TEST(Inequality, HalvesOfASystemOneAfterTheOther) {
    ProgramState s;
    s.display_mode = "n";
    RandomStream draws(1);
    InequalitySign sign;
    EXPECT_EQ(inequality(s, draws, "x-1]0", fixed_param_line, sign), " <b>x</b>-1<u>></u>0  ");
    EXPECT_EQ(sign.position, 4u);
    EXPECT_EQ(inequality(s, draws, "2x<6", fixed_param_line, sign), " 2<b>x</b><6  ");
    EXPECT_EQ(sign.position, 3u);
    EXPECT_EQ(sign.shown, "<");
    // A half without its own sign is refused instead of replacing whatever stands at the
    // position found in the other half.
    try {
        // The sign still holds position 3 from "2x<6". In "x+12" that is the digit 1, and
        // overwriting it would give "x+=2", a different relation.
        inequality(s, draws, "x+12", fixed_param_line, sign);
        ADD_FAILURE() << "not refused";
    } catch (const Refused &refused) {
        EXPECT_THAT(refused.what(), HasSubstr("\"x+12\" has no relation sign"));
    }
}

} // namespace
} // namespace varitask
