#include "placeholders/otv_drob.h"

#include "core/cp1251.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

class OtvDrob : public ::testing::Test {
protected:
    OtvDrob() {
        s.display_mode = "o";
        s.param_line =
            "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;";
        s.coef_A0[1] = 5;
        s.coef_A0[2] = 2.5;
        s.coef_A1[1] = -3;
    }

    ProgramState s;
    RandomStream draws{1};
    RecordingServices out;
};

TEST_F(OtvDrob, OnlyDisplayModeO) {
    // The display mode is tested before kl_upr: even a pending 2 must survive the refused call,
    // with the option untouched.
    for (double kl_upr : {0.0, 2.0}) {
        s.display_mode = "n";
        s.kl_upr = kl_upr;
        std::string option = "x=A01 ;;";
        EXPECT_EQ(otv_drob(s, out.services, draws, option, 1), "");
        EXPECT_EQ(option, "x=A01 ;;");
        EXPECT_EQ(s.kl_upr, kl_upr);
    }
}

TEST_F(OtvDrob, AnswerMode) {
    struct Case {
        const char *option;
        const char *answer;
    } cases[] = {
        {"x=A01 ;;", "x= 5; "}, // the last two characters are not copied; one blank added
        {"x^2##", "x<sup>2</sup> "},
        {"x^2 3 ##", "x<sup>23</sup> "},    // three characters read as a number, blanks skipped
        {"x^2   +1##", "x<sup>2</sup>+1 "}, // the fourth character is dropped
        {"x=A02 ;;", "x= 2,5; "},
        {"A01/sA11} и A11 ;;", " 2 и -3; "},
        {"##", " "},
        {"a&b x^2 ;;", "a&b x<sup>2</sup> "}, // an "&" with no " | " after it is text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        std::string option = cp(c.option);
        EXPECT_EQ(otv_drob(s, out.services, draws, option, 1), cp(c.answer));
        EXPECT_EQ(option, cp(c.answer));
    }
    EXPECT_TRUE(out.canvas.printed.empty());
}

TEST_F(OtvDrob, FormulaSegmentsAlignedToTheLine) {
    // The counter advances before the file is named: 6 becomes 7, and its number text brings the
    // blank in "www 7.bmp". With 0 as the last argument the name is www_2.bmp, without the folder.
    s.n_pic = 6;
    std::string option = "x=&{ch}{12/A01 }{zn}{12/2}{dr/ } | ;;";
    EXPECT_EQ(otv_drob(s, out.services, draws, option, 1),
              "x=<img src='ImageF/www 7.bmp' align='absmiddle'>  ");
    EXPECT_EQ(s.n_pic, 7);
    EXPECT_EQ(s.kl_pic, 0);
    // Placeholders inside a segment are filled before drawing, so the canvas gets " 5" and not
    // A01.
    EXPECT_EQ((std::vector<std::string>{" 5", "2"}), out.canvas.printed);

    option = "&u{ch}{12/4}{zn}{12/2}{dr/ } | ;;"; // no reduction in answers: the "u" is drawn
    EXPECT_EQ(otv_drob(s, out.services, draws, option, 0), "<img src='www_2.bmp' align='absmiddle'>  ");
}

TEST_F(OtvDrob, FractionMode) {
    s.kl_upr = 2;
    std::string markup = "{ch}{12/12x}{zn}{12/18}{dr/=} ";
    EXPECT_EQ(otv_drob(s, out.services, draws, markup, 0), "{ch}{12/ 2x}{zn}{12/ 3}{dr/=} ");
    EXPECT_EQ(markup, "{ch}{12/ 2x}{zn}{12/ 3}{dr/=} ");
    // The request serves one call only, so it must be set again before the next markup. Above, 12
    // and 18 were divided by 6.
    EXPECT_EQ(s.kl_upr, 0);
    EXPECT_EQ(s.n_pic, 0); // no pictures, no placeholders, no commas
    s.kl_upr = 2;
    // The digit run stops at the point: only the 2 is rewritten, as " 2", and ".5" follows
    // unchanged. The denominator has no digits before the A, counts as 1 and is written empty,
    // leaving A01 as it was.
    markup = "{ch}{12/2.5}{zn}{12/A01 }{dr/=}";
    EXPECT_EQ(otv_drob(s, out.services, draws, markup, 0), "{ch}{12/ 2.5}{zn}{12/A01 }{dr/=}");
}

} // namespace
} // namespace varitask
