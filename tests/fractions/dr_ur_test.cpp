#include "fractions/dr_ur.h"

#include "core/cp1251.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using test::LayoutRecordingCanvas;

// a is always 3, c always 1, whatever is drawn
constexpr const char *fixed_ac = "a=1;as=3;b=1;bs=-5;c=1;cs=1;d=1;ds=-2;e=1;es=1;f=1;fs=1;g=1;gs=1;";

class DrUr : public ::testing::Test {
protected:
    void SetUp() override {
        services.canvas = &canvas;
        services.workdir = "/nowhere/work";
    }

    // Document mode, kl_pic 1, fills the factor table. The default parameter line gives each
    // letter a range of one value, so the result doesn't depend on the seed of draws; n_pic ends
    // up in the name of the picture.
    std::string document(const std::string &a, const std::string &bz = fixed_ac, double n_pic = 1) {
        s.kl_pic = 1;
        s.n_pic = n_pic;
        return dr_ur(s, services, draws, a, bz);
    }
    std::string preview(const std::string &a, const std::string &bz = fixed_ac) {
        s.kl_pic = 0;
        return dr_ur(s, services, draws, a, bz);
    }

    // Rows are numbered from 1, as the elements are. The tests expect " z" as the forbidden x
    // where the denominator gives no single value, as for 1 or x^2-4.
    void expect_row(int k, const char *forbidden_x, const char *numerator, const char *denominator,
                    const char *root_kind) {
        SCOPED_TRACE("row " + std::to_string(k));
        EXPECT_EQ(s.factor_table[k][0], forbidden_x);
        EXPECT_EQ(s.factor_table[k][1], numerator);
        EXPECT_EQ(s.factor_table[k][2], denominator);
        EXPECT_EQ(s.factor_table[k][3], root_kind);
    }
    // Ten is the last row because a task formula holds at most ten elements.
    void expect_rows_empty_from(int first) {
        for (int k = first; k <= 10; ++k)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(s.factor_table[k][c], "") << "row " << k << " column " << c;
    }
    void expect_picture(double width, double height) {
        // The sizes are unsigned, so size() - 2 would wrap around with fewer than two saves. A
        // failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_GE(canvas.saved.size(), 2u); // the picture, then the whole canvas
        const LayoutRecordingCanvas::Saved &picture = canvas.saved[canvas.saved.size() - 2];
        EXPECT_NEAR(picture.width, width, 1e-6);
        EXPECT_NEAR(picture.height, height, 1e-6);
    }

    ProgramState s;
    RandomStream draws{7};
    LayoutRecordingCanvas canvas;
    Services services;
};

TEST_F(DrUr, WorkedExampleOfALineWithARoot) {
    std::string tag = document("{ch}{12/sq/x+a}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }");
    expect_row(1, " z", "x+3", "1", "1");
    expect_row(2, " z", "x+1", "1", "");
    expect_rows_empty_from(3);
    // Each term is 4 characters of 98.4, or 393.6 wide. The left margin of 200, the first term,
    // 400 for the sign, the second term and 200 on the right make 1587.2; 470 is the height of a
    // one-line picture.
    expect_picture(1587.2, 470);
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "x+ 3");
    EXPECT_EQ(texts[1].text, "=");
    EXPECT_EQ(texts[2].text, "x+ 1");
    // Both denominators are {1}, so there is no fraction bar, and the four strokes all belong to
    // the root.
    EXPECT_EQ(canvas.lines.size(), 4u); // the root over x+ 3
    EXPECT_EQ(tag, "<img src='ImageF/www 1.bmp'>");
}

TEST_F(DrUr, WorkedExampleOfAFractionAndATerm) {
    document("{ch}{12/x-a}{zn}{12/x+c}{dr/=}{ch}{12/2}{zn}{1}{dr/ }");
    // With c = 1 the denominator is x+1, which vanishes at -1.
    expect_row(1, "-1", "x-3", "x+1", "");
    expect_row(2, " z", "2", "1", "");
    expect_rows_empty_from(3);
    expect_picture(1292, 890);
}

TEST_F(DrUr, ForbiddenValueIsWhereTheDenominatorVanishes) {
    struct Case {
        const char *denominator, *forbidden_x, *text;
    } cases[] = {
        {"{1}", " z", "1"},
        {"{12/x}", " 0", "x"},
        {"{12/x-3}", " 3", "x-3"},
        {"{12/2x+1}", "-.5", "2x+1"},
        {"{12/x^2-4}", " z", "x^2-4"},
        {"{12/x-a}", " 3", "x-3"},
        {"{12/x}{s/2}{12/+x}", " 0", "x^2+x"},
        {"{14/x-2}", " 2", "x-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.denominator);
        document(std::string("{ch}{12/1}{zn}") + c.denominator + "{dr/=}");
        expect_row(1, c.forbidden_x, "1", c.text, "");
    }
}

TEST_F(DrUr, AFractionOfAnySizeTakesTwoLines) {
    preview("{ch}{14/x}{zn}{14/2}{dr/=}");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].y, 50); // the numerator on the canvas, not above it
    EXPECT_EQ(texts[1].y, 470);
    EXPECT_EQ(texts[2].y, 230);
    // At size 14 a character is 98.4 * 14 / 12 = 114.8 wide. The 250 is the room for the closing
    // sign, between the margins of 200.
    expect_picture(200 + 114.8 + 250 + 200, 890);
}

TEST_F(DrUr, LetterEInADenominatorGoesToTheFactorsEngine) {
    // kv_ur draws e from the fixed line (-10..9), not from the task's line (always 1 here)
    draws.set_script({0});
    document("{ch}{12/1}{zn}{12/x+e}{dr/=}");
    // Nothing left in the script proves that e was drawn, and drawn once.
    EXPECT_EQ(draws.script_left(), 0u);
    EXPECT_EQ(s.factor_table[1][2], "x+e");
    // A draw of 0 takes the low end of -10..9, so e is -10 and x+e vanishes at 10. The task's own
    // e = 1 would have given -1.
    EXPECT_EQ(s.factor_table[1][0], " 10");
    ASSERT_EQ(canvas.visible_texts()[1].text, "x+e"); // drawn as the letter
}

TEST_F(DrUr, NumeratorAfterAPlusIsRecordedWithItsSignTurned) {
    struct Case {
        const char *marker, *second, *recorded;
    } cases[] = {
        {"+}", "{12/x-a}", "-x+3"}, {"+}", "{12/-x+ 3}", "x-3"}, {"+}", "{12/x}{s/2}{12/- 4}", "-x^2+4"},
        {"-}", "{12/x-a}", "x-3"},  {"+k", "{12/x-a}", "-x+3"},  {"+}", "{12/2}{12/(x+1)}", "-2(x+1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.marker) + " " + c.second);
        document(std::string("{ch}{12/x}{zn}{1}{dr/") + c.marker + "{ch}" + c.second +
                 "{zn}{1}{dr/=}{ch}{12/0}{zn}{1}{dr/ }");
        EXPECT_EQ(s.factor_table[2][1], c.recorded);
        EXPECT_EQ(s.factor_table[3][1], "0"); // only the element right after the "+"
    }
}

TEST_F(DrUr, RootKinds) {
    struct Case {
        const char *a, *kind;
    } cases[] = {
        {"{ch}{12/x+ 1}{zn}{12/x}{dr/3k}", "4"},
        {"{ch}{12/sq/x+ 1}{zn}{12/x}{dr/3k}", "1"},
        {"{ch}{12/x}{zn}{12/sq/x}{dr/ k}", "2"},
        {"{ch}{12/sq/x}{zn}{12/sq/x}{dr/=}", "3"},
        {"{ch}{12/x}{zn}{1}{dr/=k0}", "4"},
        {"{ch}{12/x}{zn}{1}{dr/0k}", ""},
        {"{ch}{12/sq/x}{zn}{12/sq/x}{12/+sq/1}{dr/=}", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        document(c.a);
        EXPECT_EQ(s.factor_table[1][3], c.kind);
    }
}

TEST_F(DrUr, PreviewLeavesTheRowsEmptyButMarksAWholeRoot) {
    // Leftovers from an earlier formula: the old row must be cleared, while 42 must survive
    // because a preview computes no forbidden values.
    s.factor_table[5][1] = "old";
    s.kof0 = 42;
    std::string tag = preview("{ch}{12/x}{zn}{12/x-a}{dr/+}{ch}{12/x}{zn}{1}{dr/ k}");
    EXPECT_EQ(tag, "<img src='www_2.bmp'>");
    // The whole root belongs to the second element, yet in a preview its mark goes to row 1.
    expect_row(1, "", "", "", "4");
    expect_rows_empty_from(2);
    EXPECT_EQ(s.kof0, 42); // no forbidden values, so no kv_ur
    ASSERT_EQ(canvas.saved.size(), 2u);
    EXPECT_EQ(canvas.saved[0].path, std::filesystem::path("/nowhere/work/www_2.bmp"));
    EXPECT_EQ(canvas.saved[1].path, std::filesystem::path("/nowhere/work/www_1.bmp"));

    // Without a whole root the "4" left by the previous call has to disappear as well.
    preview("{ch}{12/x}{zn}{12/x-a}{dr/+}");
    expect_rows_empty_from(1);
}

TEST_F(DrUr, DocumentPictureIsNamedByThePictureNumber) {
    EXPECT_EQ(document("{ch}{12/x}{zn}{1}{dr/ }", fixed_ac, 3), "<img src='ImageF/www 3.bmp'>");
    ASSERT_EQ(canvas.saved.size(), 2u);
    EXPECT_EQ(canvas.saved[0].path, std::filesystem::path("/nowhere/work/ImageF/www 3.bmp"));
    EXPECT_EQ(canvas.saved[1].path, std::filesystem::path("/nowhere/work/www_1.bmp"));
    EXPECT_EQ(canvas.saved[1].width, 0); // the whole canvas
}

TEST_F(DrUr, NoElementsGiveABlankPicture) {
    std::string tag = document("");
    expect_picture(200, 470);
    EXPECT_TRUE(canvas.texts.empty());
    expect_rows_empty_from(1);
    EXPECT_EQ(tag.substr(tag.size() - 2), "'>");
    // Text with none of {ch}, {zn} and {dr/ counts as a formula without elements and is drawn
    // blank. The same segment followed by {zn} and {dr/ is refused, as the refusal cases below
    // show.
    preview("only words, and {12/x} outside any element");
    expect_picture(200, 470);
    EXPECT_TRUE(canvas.texts.empty());
}

TEST_F(DrUr, ElevenElementsAreTooManyForTheFactorTableButNotForAPreview) {
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "{ch}{12/x}{zn}{1}{dr/+}";
    EXPECT_THROW(document(eleven), Refused);
    EXPECT_NO_THROW(preview(eleven));
    // Eleven terms and the eleven plus signs after them.
    EXPECT_EQ(canvas.visible_texts().size(), 22u);
    // One element is 23 characters long, so this cuts the last one off and leaves ten, the most
    // the table takes.
    EXPECT_NO_THROW(document(eleven.substr(0, eleven.size() - 23)));
    // The tenth element follows a "+", so its numerator is recorded with the sign turned.
    expect_row(10, " z", "-x", "1", "");
}

TEST_F(DrUr, RefusalsNameTheFormulaAndChangeNothing) {
    const char *cases[] = {
        "{12/x}{zn}{1}{dr/=}",               // no {ch}
        "{ch}{12/x}{1}{dr/=}",               // no {zn}
        "{ch}{12/x}{zn}{1}{dr/=}{ch}{12/y}", // an element never ended
        "{ch}{12/x}{zn}{12x}{dr/=}",         // a segment without "/"
        "{ch}{12/x{zn}{1}{dr/=}",            // a segment without "}"
        "{ch}{дв/x}{zn}{1}{dr/=}",           // a size that is not a number
        "{ch}{s/x}{zn}{1}{dr/=}",            // "s" with no size before it
        "{ch}{12/b}{zn}{1}{dr/=}",           // b eats the "2/" before it: no "/" left
    };
    for (const char *utf8 : cases) {
        SCOPED_TRACE(utf8);
        // The marks are set anew for each case, so a case that overwrote them can't hide or cause
        // a failure in the next one.
        s.factor_table[1] = {"a", "b", "c", "d"};
        s.kof1 = 42;
        s.coef_A0[1] = 7;
        ProgramState before = s;
        std::size_t saves = canvas.saved.size();
        try {
            // The formula goes in converted by cp(), but the message is searched for the UTF-8
            // text, which matters for the case with Cyrillic letters.
            document(cp(utf8));
            // This records a failure without leaving the test, so the state checks below and the
            // remaining cases still run.
            ADD_FAILURE() << "not refused";
        } catch (const Refused &refused) {
            EXPECT_NE(std::string(refused.what()).find(utf8), std::string::npos) << refused.what();
        }
        EXPECT_EQ(s.factor_table, before.factor_table);
        EXPECT_EQ(s.kof1, 42);
        EXPECT_EQ(s.coef_A0, before.coef_A0);
        EXPECT_EQ(canvas.saved.size(), saves);
    }
}

TEST_F(DrUr, PictureThatCannotBeWrittenChangesNothing) {
    s.factor_table[1] = {"a", "b", "c", "d"};
    ProgramState before = s;
    canvas.refuse_saves = true;
    // The formula itself is valid and would fill row 1 with a forbidden value of -1, so the
    // refusal can come only from the save. The table and kof0 must therefore not change before the
    // picture is written.
    EXPECT_THROW(document("{ch}{12/x-a}{zn}{12/x+c}{dr/=}"), Refused);
    EXPECT_EQ(s.factor_table, before.factor_table);
    EXPECT_EQ(s.kof0, before.kof0);
}

TEST_F(DrUr, MalformedParameterLineIsRefused) {
    EXPECT_THROW(document("{ch}{12/x}{zn}{1}{dr/=}", "a=1;"), Refused);
}

TEST_F(DrUr, NoCanvasIsRefused) {
    // A null canvas has to end in a Refused with the rest of the input valid.
    services.canvas = nullptr;
    EXPECT_THROW(document("{ch}{12/x}{zn}{1}{dr/=}"), Refused);
}

} // namespace
} // namespace varitask
