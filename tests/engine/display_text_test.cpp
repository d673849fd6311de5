/*
 * Checks the display text that kv_ur builds from a template and a parameter line. The scanner
 * draws values for the letters into coefficient tables, and a second walk over the template writes
 * them back with the markup for x and powers. The two must agree on which table and entry belongs
 * to a letter, so the tests cover letter classes, drawing order, the other display modes and the
 * table limit.
 */
#include "engine_fixture.h"

#include "core/refused.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"

namespace varitask {
namespace {

using testing::values_line;

// Runs kv_ur on a fresh state in mode "n", the mode that yields a display text. With no draws
// given the seeded generator is used, which does not matter for lines from values_line: their
// widths are 0, so a letter has the same value on every draw.
std::string shown(const std::string &tpl, const std::string &line, const std::vector<double> &draws = {}) {
    RandomStream stream(1);
    if (!draws.empty())
        stream.set_script(draws);
    ProgramState s;
    s.display_mode = "n";
    return kv_ur(s, stream, tpl, line);
}

struct DisplayCase {
    const char *what;
    const char *tpl;
    std::string line;
    const char *text;
};

// A positive value brings the leading blank of its number text, so "+c" with 3 becomes "+ 3". A
// negative b, d or e takes the place of the "+" before it, so "+bx" with -7 becomes "-7" and x. A
// minus in the template is not dropped, which is why "x-bx" shows two. A value of 1 is left out
// before x or a group but written as a constant.
TEST(DisplayText, WalkWritesTheDrawnValuesByLetterClass) {
    const std::string plain = testing::plain_values; // a 5, b -7, c 3, d -2, e 4, f 1.5, g 1.2
    const std::string ones = values_line(1, -1, 1, -1, 1, 1, 1);
    const DisplayCase cases[] = {
        {"a x^2 coefficient, b drops the +, c a constant", "ax^2+bx+c=0", plain,
         "  5<b>x</b><sup>2</sup>-7<b>x</b>+ 3=0  "},
        {"a = 1 is left out", "ax^2+bx+c=0", values_line(1, -7, 3, 0, 0, 0, 0),
         " <b>x</b><sup>2</sup>-7<b>x</b>+ 3=0  "},
        {"e negative drops the +", "x^2+ex-6=0", values_line(0, 0, 0, 0, -4, 0, 0),
         " <b>x</b><sup>2</sup>-4<b>x</b>-6=0  "},
        {"e positive keeps it", "x^2+ex-6=0", plain, " <b>x</b><sup>2</sup>+ 4<b>x</b>-6=0  "},
        {"e zero keeps it", "x^2+ex-6=0", values_line(0, 0, 0, 0, 0, 0, 0),
         " <b>x</b><sup>2</sup>+ 0<b>x</b>-6=0  "},
        {"the 1 of a negative letter stays", "x+bx=0", ones, " <b>x</b>-1<b>x</b>=0  "},
        {"a multiplier 1 is left out", "a(x+c)=0", values_line(1, 0, 3, 0, 0, 0, 0), " (<b>x</b>+ 3)=0  "},
        {"a constant 1 is written", "x+c=0", ones, " <b>x</b>+ 1=0  "},
        {"an exponent after a group", "(x+2)^2=0", plain, " (<b>x</b>+2)<sup>2</sup>=0  "},
        {"a - before a positive letter stays", "-ax=0", plain, " - 5<b>x</b>=0  "},
        {"only a + is dropped before b", "x-bx=0", plain, " <b>x</b>--7<b>x</b>=0  "},
        {"b and d as constants", "x+d=b", plain, " <b>x</b>-2=-7  "},
        {"b as multiplier after +", "x+b(x+1)=0", plain, " <b>x</b>-7(<b>x</b>+1)=0  "},
        {"d before x^2, after + and after =", "x+dx^2=dx^2", plain,
         " <b>x</b>-2<b>x</b><sup>2</sup>=-2<b>x</b><sup>2</sup>  "},
        {"e negative as multiplier and before x^2", "1+e(x+1)+ex^2=0", values_line(0, 0, 0, 0, -4, 0, 0),
         " 1-4(<b>x</b>+1)-4<b>x</b><sup>2</sup>=0  "},
        {"e positive as multiplier and constant", "x+e(x+1)+e=0", plain, " <b>x</b>+ 4(<b>x</b>+1)+ 4=0  "},
        {"multipliers with x and x^2", "ax(x+1)+cx^2(x-1)=0", plain,
         "  5<b>x</b>(<b>x</b>+1)+ 3<b>x</b><sup>2</sup>(<b>x</b>-1)=0  "},
        {"multiplier values in single precision", "f(x+1)+g(x-1)=0", plain,
         "  1.5(<b>x</b>+1)+ 1.2(<b>x</b>-1)=0  "},
        {"decimal constant", "x+f=0", plain, " <b>x</b>+ 1.5=0  "},
        {"f and g of 1 are left out", "fx^2+g(x+1)=0", ones, " <b>x</b><sup>2</sup>+(<b>x</b>+1)=0  "},
        {"a letter before ^ is copied", "a^2=0", plain, " a<sup>2</sup>=0  "},
        {"placeholders are copied", "A01x^2+A11x=0", plain, " A01<b>x</b><sup>2</sup>+A11<b>x</b>=0  "},
    };
    for (const DisplayCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(c.tpl, c.line), c.text) << c.tpl;
    }
}

// The draws go by table and not by position in the template. In "c+ax^2" the first draw, 0.5,
// makes a 11 and the second, 0.25, makes c 3, although c is written first.
TEST(DisplayText, ValuesComeBackInTheOrderOfTheirTables) {
    // x^2 pass, x pass, constants: 0.5, 0.25, 0.1 give a = 11, 6, 3; each goes back to its place.
    EXPECT_EQ(shown("ax^2+ax+a=0", fixed_param_line, {0.5, 0.25, 0.1}),
              "  11<b>x</b><sup>2</sup>+ 6<b>x</b>+ 3=0  ");
    // c stands first but is drawn after a.
    EXPECT_EQ(shown("c+ax^2=0", fixed_param_line, {0.5, 0.25}), "  3+ 11<b>x</b><sup>2</sup>=0  ");
}

// The engine needs the tables and the normal form even when nothing is shown, so the mode may
// change only the returned text.
TEST(DisplayText, OtherModesReturnOneSpaceAndStillFillTheTables) {
    for (const char *mode : {"o", "x", ""}) {
        SCOPED_TRACE(mode);
        ProgramState s;
        s.display_mode = mode;
        RandomStream draws;
        draws.set_script({0.5, 0.1, 0.25});
        EXPECT_EQ(kv_ur(s, draws, "ax^2+bx+c=0", fixed_param_line), " ");
        EXPECT_EQ(s.coef_A2[1], 11);
        EXPECT_EQ(s.coef_A1[1], -19);
        EXPECT_EQ(s.coef_A0[1], 3);
        EXPECT_EQ(s.kof2, 11);
        EXPECT_EQ(s.kof1, -19);
        EXPECT_EQ(s.kof0, 3);
    }
}

TEST(DisplayText, AWalkThatWouldReadPastTheTableIsRefused) {
    // "-c" is no constant for the scanner but takes a value in the walk: 21 of them would read
    // entry 21 of coef_A0.
    std::string tpl = "x";
    for (int i = 0; i < 20; ++i)
        tpl += "-c";
    // Twenty values are the most the walk may take: the last one reads entry 20, and the next line
    // adds the one that goes past it.
    EXPECT_NO_THROW(shown(tpl + "=0", fixed_param_line));
    EXPECT_THROW(shown(tpl + "-c=0", fixed_param_line), Refused);
}

} // namespace
} // namespace varitask
