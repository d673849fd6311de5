#include "engine_fixture.h"

#include "core/refused.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

struct NormalForm {
    const char *tpl;
    double kof2, kof1, kof0;
};

void expect_normal_forms(const std::vector<NormalForm> &cases, const std::string &line) {
    for (const NormalForm &c : cases) {
        SCOPED_TRACE(c.tpl);
        ProgramState s;
        s.display_mode = "o";
        RandomStream draws(1);
        kv_ur(s, draws, c.tpl, line);
        EXPECT_EQ(s.kof2, c.kof2);
        EXPECT_EQ(s.kof1, c.kof1);
        EXPECT_EQ(s.kof0, c.kof0);
    }
}

TEST(Expansion, NormalFormsOfNumericTemplates) {
    expect_normal_forms(
        {
            {"2x^2=3x-1", 2, -3, 1},
            {"2x^2+1=3x", 2, -3, 1}, // a term moved to the other side changes
                                     // its sign
            {"2x^2-3x+1=0", 2, -3, 1},
            {"2(x+3)(x-1)=0", 2, 4, -6},
            {"(x+1)(x-3)=0", 1, -2, -3},
            {"(2x-3)^2=0", 4, -12, 9},
            {"2(x+1)^2=0", 2, 4, 2},
            {"-(x-4)=0", 0, -1, 4},
            {"x(x+1)=6", 1, 1, -6},
            {"3x^2(x+1)=0", 3, 0, 0}, // the x^3 part is dropped
            {"(x+1)-(x+2)=0", 0, 0, -1},
            {"3x-6=0", 0, 3, -6},
            {"x^2-5x+6=0", 1, -5, 6},
            {"0=x^2-5x+6", -1, 5, -6},     // right side 0 or left side 0: the same up to sign
            {"x^2=2(x+1)", 1, -2, -2},     // a group on the right side
            {"0=(x-1)^2", -1, 2, -1},      // a squared group on the right side
            {"x^2=(x+1)(x+2)", 0, -3, -2}, // a product on the right side
            {"5=-3(x-1)", 0, 3, 2},
            {"(x^2+x+1)^2=0", 1, 2, 1},     // x^2 inside a squared group adds
                                            // nothing
            {"2x(x+1)^2=0", 0, 0, 0},       // a multiplier with x on a squared group adds nothing
            {"(x+1)^3=0", 0, 0, 0},         // a power above 2 adds nothing
            {"x^2(x^2+x-2)+4=0", -2, 0, 4}, // x^4 and x^3 dropped, the constant times x^2 kept
        },
        fixed_param_line);
}

TEST(Expansion, NormalFormsOfLetterTemplates) {
    // a = 5, b = -7, c = 3, d = -2, e = 4 on every draw.
    expect_normal_forms(
        {
            {"ax^2+bx+c=0", 5, -7, 3},
            {"(ax+b)(cx+d)=ex^2", 5 * 3 - 4, 5 * -2 + -7 * 3, -7 * -2},
            {"a(x+b)=c", 0, 5, 5 * -7 - 3},
            {"(ax+b)^2=0", 25, 2 * 5 * -7, 49},
            {"bx(x+c)=d", -7, -21, 2},
            {"ax^2+A21x+c=0", 5, 5, 3}, // the placeholder repeats a's value
        },
        testing::plain_values);
}

TEST(Expansion, MultiplierOfAProductIsSinglePrecision) {
    ProgramState s;
    s.display_mode = "o";
    RandomStream draws(1);
    kv_ur(s, draws, "0.1(x+1)(x+2)=0", fixed_param_line);
    double m = static_cast<double>(0.1f);
    EXPECT_EQ(s.kof2, m);
    EXPECT_EQ(s.kof1, 3 * m);
    EXPECT_EQ(s.kof0, 2 * m);
}

TEST(Expansion, AGroupWithoutMultiplierIsRefused) {
    // The walk over the multipliers resumes four positions after "-(", so the second "-" is never
    // seen; such a group would silently lose its sign.
    for (const char *tpl : {"-(x)-(x+1)=0", "(x)=(x+1)", "(x+1)(x+2)(x+3)=0"}) {
        SCOPED_TRACE(tpl);
        ProgramState s;
        s.display_mode = "n";
        RandomStream draws(1);
        try {
            kv_ur(s, draws, tpl, fixed_param_line);
            ADD_FAILURE() << "not refused";
        } catch (const Refused &refused) {
            EXPECT_THAT(refused.what(), ::testing::HasSubstr(std::string("\"") + tpl + "\""));
            EXPECT_THAT(refused.what(), ::testing::HasSubstr("has no multiplier"));
        }
    }
}

} // namespace
} // namespace varitask
