#include "placeholders/x_text.h"

#include "core/cp1251.h"
#include "core/refused.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

class XText : public ::testing::Test {
protected:
    XText() {
        s.display_mode = "o";
        s.param_line =
            "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;";
        // The digit after the table name is the index: A01 reads coef_A0[1] and gives 6, A11 reads
        // coef_A1[1] and gives -5.
        s.coef_A0[1] = 6;
        s.coef_A0[2] = -4;
        s.coef_A0[3] = 2.5;
        s.coef_A1[1] = -5;
    }

    /// Runs x_text on `text` and returns the rewritten question_text.
    std::string run(const std::string &text, float zapret = 0) {
        s.question_text = text;
        // A text that was processed gives one blank, while a display mode other than "o" gives an
        // empty string. EXPECT_EQ is needed here because the ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_EQ(x_text(s, out.services, draws, zapret), " ");
        return s.question_text;
    }

    ProgramState s;
    RandomStream draws{1};
    RecordingServices out;
};

TEST_F(XText, OnlyDisplayModeO) {
    s.display_mode = "n";
    s.question_text = "x=A01 <br>";
    EXPECT_EQ(x_text(s, out.services, draws, 0), "");
    EXPECT_EQ(s.question_text, "x=A01 <br>");
}

TEST_F(XText, PlaceholdersSuperscriptsAndCommas) {
    struct Case {
        const char *text;
        const char *result;
    } cases[] = {
        // Signs are not merged in question text.
        {"<h2>Задание 1</h2>x^2+A11 x=0<br>", "<h2>Задание 1</h2>x<sup>2</sup>+-5x=0<br>"},
        {"Найдите x. Ответ 2.5<br>", "Найдите x. Ответ 2,5<br>"}, // nothing to fill: commas only
        {"x=A03 <br>", "x= 2,5<br>"},
        {"{dr/A02 k}<br>", "{dr/4k}<br>"},
        {"a&nbsp;b<br>", "a&nbsp;b<br>"}, // an "&" with no " | " after it is text
        // A text without a closing "<br>" keeps its own last characters.
        {"<h2>Задание 1</h2>", "<h2>Задание 1</h2>"},
        {"x=A01", "x= 6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run(cp(c.text)), cp(c.result));
    }
    EXPECT_TRUE(out.canvas.printed.empty());
}

TEST_F(XText, FormulaSegmentsBecomePictures) {
    // The counter is raised before the name is made: from 2, the two segments become pictures 3
    // and 4.
    s.n_pic = 2;
    std::string text = cp("Решите &{ch}{12/x}{zn}{12/A01 }{dr/=}{ch}{12/3}{zn}{1}{dr/ } | и "
                          "&{ch}{12/1}{zn}{12/x}{dr/ } | .<br>");
    EXPECT_EQ(run(text, 1), cp("Решите <img src='ImageF/www 3.bmp'> и <img src='ImageF/www 4.bmp'> .<br>"));
    EXPECT_EQ(s.n_pic, 4);
    EXPECT_EQ(s.kl_pic, 0);
    EXPECT_EQ((std::vector<std::string>{"x", " 6", "=", "3", "1", "x"}), out.canvas.printed);

    // With zapret 0 the file name is the same whatever the counter says, yet n_pic still goes up
    // by one.
    EXPECT_EQ(run("&{ch}{12/x}{zn}{1}{dr/ } | <br>", 0), "<img src='www_2.bmp'> <br>"); // the preview picture
    EXPECT_EQ(s.n_pic, 5);
}

TEST_F(XText, SegmentsBeginningWithUAreReduced) {
    struct Case {
        const char *text;
        std::vector<std::string> drawn;
    } cases[] = {
        {"&u{ch}{12/4}{zn}{12/6}{dr/=} | <br>", {" 2", " 3", "="}},
        {"&u{ch}{12/A01 x}{zn}{12/A02 }{dr/=} | <br>", {" 3x", "-2", "="}},
        {"&u{ch}{12/A01 }{zn}{12/3}{dr/=} | <br>", {" 2", "="}}, // 6/3: the short denominator
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The canvas keeps its strings between runs, so without this each case would also see
        // those of the cases before it.
        out.canvas.printed.clear();
        s.kl_upr = 0;
        EXPECT_EQ(run(c.text), "<img src='www_2.bmp'> <br>");
        EXPECT_EQ(out.canvas.printed, c.drawn);
        EXPECT_EQ(s.kl_upr, 0);
    }
}

TEST_F(XText, PicturesLeaveTheTaskValuesAsTheyWere) {
    // In a variant the engine draws in document mode and solves each denominator; the answer
    // options, written next, still read this task's tables.
    s.kof2 = 1;
    s.factor_table[1][1] = "x-3";
    // The tables are compared one by one with this copy, since question_text and n_pic are meant
    // to change.
    ProgramState before = s;
    run("&{ch}{12/A01 }{zn}{12/x+c}{dr/=}{ch}{12/2}{zn}{1}{dr/ } | <br>", 1);
    EXPECT_EQ(s.coef_A0, before.coef_A0);
    EXPECT_EQ(s.coef_A1, before.coef_A1);
    EXPECT_EQ(s.coef_A2, before.coef_A2);
    EXPECT_EQ(s.coef_As, before.coef_As);
    EXPECT_EQ(s.factor_table, before.factor_table);
    EXPECT_EQ(s.kof2, 1);
    EXPECT_EQ(s.n_pic, before.n_pic + 1);
}

TEST_F(XText, AFormulaTheEngineCannotDrawIsRefused) {
    // The segment lacks the {ch} that opens the fractions in the other tests.
    s.question_text = "x &{12/x}{zn}{1}{dr/=} | <br>";
    try {
        x_text(s, out.services, draws, 0);
        ADD_FAILURE() << "not refused";
    } catch (const Refused &refused) {
        EXPECT_NE(std::string(refused.what()).find("{12/x}{zn}{1}{dr/=} "), std::string::npos)
            << refused.what();
    }
}

} // namespace
} // namespace varitask
