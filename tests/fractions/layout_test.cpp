#include "fractions/layout.h"

#include "core/refused.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using test::LayoutRecordingCanvas;

/// Lays out a formula whose letters are already numbers, as the engine does.
PictureSize lay_out(LayoutRecordingCanvas &canvas, const std::string &a) {
    std::string t = " " + a + " ";
    std::vector<ElementMarkup> elements = read_elements(t);
    bool two_line = t.find("{zn}{12/") != std::string::npos;
    FormulaLayout layout(canvas, two_line);
    int number = 0;
    for (const ElementMarkup &e : elements) {
        LayoutElement laid;
        laid.number = ++number;
        Marker marker = read_marker(e.marker, e.after_marker);
        laid.sign_mark = marker.sign_mark;
        laid.whole_root = marker.whole_root;
        laid.numerator = read_segments(e.numerator, "numerator");
        laid.has_denominator = e.denominator != "{1}";
        if (laid.has_denominator)
            laid.denominator = read_segments(e.denominator, "denominator");
        layout.add(laid);
    }
    return layout.finish();
}

constexpr double eps = 1e-6;

void expect_text(const LayoutRecordingCanvas::Text &t, double x, double y, const std::string &text,
                 double size = 12, bool underline = false) {
    SCOPED_TRACE("text " + text);
    EXPECT_NEAR(t.x, x, eps);
    EXPECT_NEAR(t.y, y, eps);
    EXPECT_EQ(t.text, text);
    EXPECT_NEAR(t.size, size, eps);
    EXPECT_EQ(t.underline, underline);
}

void expect_lines(const std::vector<LayoutRecordingCanvas::Line> &lines, std::size_t from,
                  const std::vector<LayoutRecordingCanvas::Line> &expected) {
    ASSERT_GE(lines.size(), from + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(from + i));
        const LayoutRecordingCanvas::Line &l = lines[from + i], &e = expected[i];
        EXPECT_NEAR(l.x1, e.x1, eps);
        EXPECT_NEAR(l.y1, e.y1, eps);
        EXPECT_NEAR(l.x2, e.x2, eps);
        EXPECT_NEAR(l.y2, e.y2, eps);
    }
}

void expect_size(PictureSize size, double width, double height) {
    EXPECT_NEAR(size.width, width, eps);
    EXPECT_NEAR(size.height, height, eps);
}

TEST(Layout, SingleFractionIsCentredWithItsBarAndSign) {
    LayoutRecordingCanvas canvas;
    PictureSize size = lay_out(canvas, "{ch}{12/x+ 15}{zn}{12/x}{dr/=}");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 3u);
    expect_text(texts[0], 200, 50, "x+ 15"); // 5 characters: ends at 692
    expect_text(texts[1], 397, 470, "x");    // 98.4 wide: h = 394 / 2 = 197
    expect_text(texts[2], 792, 230, "=");
    ASSERT_EQ(canvas.lines.size(), 1u);
    expect_lines(canvas.lines, 0, {{200, 370, 692, 370}});
    expect_size(size, 1142, 890);
    EXPECT_EQ(canvas.clears, 1);
}

TEST(Layout, WiderDenominatorCentresTheNumerator) {
    LayoutRecordingCanvas canvas;
    PictureSize size = lay_out(canvas, "{ch}{12/1}{zn}{12/x- 2}{dr/ }");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 2u);
    expect_text(texts[0], 347, 50, "1"); // 393.6 - 98.4 = 295.2 -> 295 -> 147
    expect_text(texts[1], 200, 470, "x- 2");
    expect_lines(canvas.lines, 0, {{200, 370, 593.6, 370}});
    expect_size(size, 793.6, 890); // " }" leaves no room for a sign
}

TEST(Layout, TermBesideAFractionStandsLevelWithTheSigns) {
    LayoutRecordingCanvas canvas;
    PictureSize size = lay_out(canvas, "{ch}{12/x- 3}{zn}{12/x+ 1}{dr/=}{ch}{12/2}{zn}{1}{dr/ }");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 4u);
    expect_text(texts[0], 200, 50, "x- 3");
    expect_text(texts[1], 200, 470, "x+ 1");
    expect_text(texts[2], 693.6, 230, "=");
    expect_text(texts[3], 993.6, 260, "2");
    expect_size(size, 1292, 890);
}

TEST(Layout, LineOfPlainTerms) {
    LayoutRecordingCanvas canvas;
    PictureSize size =
        lay_out(canvas, "{ch}{12/x}{zn}{1}{dr/+}{ch}{12/2}{zn}{1}{dr/-}{ch}{12/y}{zn}{1}{dr/ }");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 5u);
    expect_text(texts[0], 200, 60, "x");
    expect_text(texts[1], 398.4, 50, "+"); // 100 after the term
    expect_text(texts[2], 698.4, 60, "2"); // 400 after the term before the sign
    expect_text(texts[3], 896.8, 50, "-");
    expect_text(texts[4], 1196.8, 60, "y");
    EXPECT_TRUE(canvas.lines.empty());
    expect_size(size, 1495.2, 470);
}

TEST(Layout, SegmentRoots) {
    struct Case {
        const char *markup;
        std::vector<LayoutRecordingCanvas::Line> strokes;
    } cases[] = {
        // shape A in a line of plain terms (base_y -150), over the 2 as well
        {"{ch}{12/2sq/x}{zn}{1}{dr/=}",
         {{120, 150, 185, 300}, {215, 60, 200, 300}, {200, 60, 185, 300}, {200, 60, 396.8, 60}}},
        // shape B in a numerator (drawn before the bar); never closed: to the end of the line
        {"{ch}{12/sq/x}{12/+1}{zn}{12/2}{dr/=}",
         {{120, 140, 185, 290},
          {215, 50, 200, 290},
          {200, 50, 185, 290},
          {200, 50, 495.2, 50},
          {200, 370, 495.2, 370}}},
        // closed by a backslash: ends with its segment, the rest of it is dropped
        {"{ch}{12/sq/x+1\\+ 5}{12/+2}{zn}{12/2}{dr/=}",
         {{120, 140, 185, 290},
          {215, 50, 200, 290},
          {200, 50, 185, 290},
          {200, 50, 495.2, 50},
          {200, 370, 692, 370}}},
        // a backslash with no root opened on its line: from the line's first x
        {"{ch}{12/x}{12/y\\}{zn}{12/2}{dr/=}",
         {{120, 140, 185, 290},
          {215, 50, 200, 290},
          {200, 50, 185, 290},
          {200, 50, 396.8, 50},
          {200, 370, 396.8, 370}}},
        // in a denominator: shape B on the denominator's line
        {"{ch}{12/1}{zn}{12/sq/x}{dr/ }",
         {{200, 370, 298.4, 370},
          {120, 560, 185, 710},
          {215, 470, 200, 710},
          {200, 470, 185, 710},
          {200, 470, 298.4, 470}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        LayoutRecordingCanvas canvas;
        lay_out(canvas, c.markup);
        EXPECT_EQ(canvas.lines.size(), c.strokes.size());
        expect_lines(canvas.lines, 0, c.strokes);
    }
    LayoutRecordingCanvas canvas;
    lay_out(canvas, "{ch}{12/sq/x+1\\+ 5}{12/+2}{zn}{12/2}{dr/=}");
    expect_text(canvas.visible_texts()[0], 200, 50, "x+1");
    expect_text(canvas.visible_texts()[1], 495.2, 50, "+2");
}

TEST(Layout, ExponentIsFourPointsSmallerAndLevelWithTheTop) {
    LayoutRecordingCanvas canvas;
    PictureSize size = lay_out(canvas, "{ch}{12/x}{s/2}{zn}{1}{dr/=}");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 3u);
    expect_text(texts[0], 200, 60, "x");
    expect_text(texts[1], 298.4, 60, "2", 8);
    expect_text(texts[2], 464, 50, "=", 8); // a sign takes the size set last; 65.6 twips for the 2
    expect_size(size, 814, 470);
}

TEST(Layout, ExponentOpeningAnElementIsDrawnAsItWasMeasured) {
    LayoutRecordingCanvas canvas;
    PictureSize size = lay_out(canvas, "{ch}{12/x}{zn}{1}{dr/*}{ch}{s/2}{zn}{1}{dr/ }");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 3u);
    expect_text(texts[2], 698.4, 60, "2", 8);
    expect_size(size, 964, 470);
}

TEST(Layout, RoomForTheSign) {
    struct Case {
        const char *markup;
        double second_x;
    } cases[] = {
        {"{ch}{12/x}{zn}{1}{dr/ }{ch}{12/y}{zn}{1}{dr/ }", 448.4},  // " }": 150 after the edge
        {"{ch}{12/x}{zn}{1}{dr/k}{ch}{12/y}{zn}{1}{dr/ }", 448.4},  // "k}" likewise
        {"{ch}{12/x}{zn}{1}{dr/-}{ch}{12/y}{zn}{1}{dr/ }", 698.4},  // a printed sign: 400
        {"{ch}{12/x}{zn}{1}{dr/0k}{ch}{12/y}{zn}{1}{dr/ }", 698.4}, // not a marker: the room stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        LayoutRecordingCanvas canvas;
        lay_out(canvas, c.markup);
        auto texts = canvas.visible_texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, "y");
        EXPECT_NEAR(texts.back().x, c.second_x, eps);
        if (std::string(c.markup).find("0k") != std::string::npos) {
            EXPECT_EQ(texts.size(), 2u); // nothing printed for it
            EXPECT_TRUE(canvas.lines.empty());
        }
    }
}

TEST(Layout, RelationSigns) {
    LayoutRecordingCanvas canvas;
    lay_out(canvas, "{ch}{12/x}{zn}{12/2}{dr/[}{ch}{12/1}{zn}{12/x}{dr/]k0 ");
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 7u);
    expect_text(texts[2], 398.4, 230, "<", 12, true); // "[": less-or-equal
    expect_text(texts[5], 896.8, 230, ">", 12, true); // "]0": greater-or-equal, then 0
    expect_text(texts[6], 1046.8, 230, "0", 12, false);

    LayoutRecordingCanvas line;
    lay_out(line, "{ch}{12/x}{zn}{1}{dr/=k0}");
    auto signs = line.visible_texts();
    ASSERT_EQ(signs.size(), 2u);
    expect_text(signs[1], 398.4, 50, "=0");
}

TEST(Layout, WholeRootOverAFractionWithItsIndex) {
    LayoutRecordingCanvas canvas;
    PictureSize size = lay_out(canvas, "{ch}{12/x+ 1}{zn}{12/x}{dr/3k}");
    expect_lines(canvas.lines, 0,
                 {{200, 370, 593.6, 370},
                  {20, 560, 85, 710},
                  {115, 20, 100, 710},
                  {100, 20, 85, 710},
                  {100, 20, 593.6, 20}});
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 3u);
    expect_text(texts[2], -5, 140, "3", 8); // the index prints no sign and leaves no room
    expect_size(size, 793.6, 890);
}

TEST(Layout, WholeRootOverATermInALineOfPlainTerms) {
    // " k": the root spans y 0 to 300 over the text at 60; the picture is 690 high and a later
    // term stands with its text at 260.
    LayoutRecordingCanvas canvas;
    PictureSize size = lay_out(canvas, "{ch}{12/x+ 1}{zn}{1}{dr/ k}{ch}{12/2}{zn}{1}{dr/ }");
    expect_lines(canvas.lines, 0,
                 {{20, 120, 85, 300}, {115, 0, 100, 300}, {100, 0, 85, 300}, {100, 0, 593.6, 0}});
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 2u);
    expect_text(texts[0], 200, 60, "x+ 1");
    expect_text(texts[1], 743.6, 260, "2");
    expect_size(size, 1042, 690);

    // With a sign the root is drawn the same way, on the canvas, and the line stays one line.
    LayoutRecordingCanvas signed_root;
    size = lay_out(signed_root, "{ch}{12/x+ 1}{zn}{1}{dr/+k}{ch}{12/2}{zn}{1}{dr/ }");
    expect_lines(signed_root.lines, 0,
                 {{20, 120, 85, 300}, {115, 0, 100, 300}, {100, 0, 85, 300}, {100, 0, 593.6, 0}});
    texts = signed_root.visible_texts();
    ASSERT_EQ(texts.size(), 3u);
    expect_text(texts[1], 693.6, 50, "+");
    expect_text(texts[2], 993.6, 60, "2");
    expect_size(size, 1292, 470);

    // An index stays on the canvas, at the root's top.
    LayoutRecordingCanvas indexed;
    size = lay_out(indexed, "{ch}{12/x+ 1}{zn}{1}{dr/3k}");
    expect_lines(indexed.lines, 0,
                 {{20, 120, 85, 300}, {115, 0, 100, 300}, {100, 0, 85, 300}, {100, 0, 593.6, 0}});
    texts = indexed.visible_texts();
    ASSERT_EQ(texts.size(), 2u);
    expect_text(texts[1], -5, 0, "3", 8);
    expect_size(size, 793.6, 690);
}

TEST(Layout, WholeRootOverATermInATwoLinePicture) {
    LayoutRecordingCanvas canvas;
    lay_out(canvas, "{ch}{12/1}{zn}{12/x}{dr/+}{ch}{12/x}{zn}{1}{dr/4k}");
    // the term: base_y 470 after its first line; shape D from 200 to 470 + 30
    double x0 = 698.4, xr = 796.8;
    expect_lines(canvas.lines, 1,
                 {{x0 - 180, 320, x0 - 115, 500},
                  {x0 - 85, 200, x0 - 100, 500},
                  {x0 - 100, 200, x0 - 115, 500},
                  {x0 - 100, 200, xr, 200}});
    auto texts = canvas.visible_texts();
    ASSERT_EQ(texts.size(), 5u);
    expect_text(texts[3], x0, 260, "x");
    expect_text(texts[4], x0 - 205, 140, "4", 8);
}

TEST(Layout, NothingToDrawGivesABlankPicture) {
    LayoutRecordingCanvas canvas;
    expect_size(lay_out(canvas, "no elements here"), 200, 470);
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_EQ(canvas.clears, 1);

    // A marker at the very end reads as a blank: no sign, no gap, and the line counts as ended.
    LayoutRecordingCanvas end;
    PictureSize size = lay_out(end, "{ch}{12/x}{zn}{1}{dr/");
    EXPECT_EQ(end.visible_texts().size(), 1u);
    expect_size(size, 498.4, 690);
}

TEST(Layout, ElementsBeyondTheCanvasKeepTheirWidth) {
    std::string wide = "{ch}{12/" + std::string(120, 'x') + "}{zn}{1}{dr/ }";
    LayoutRecordingCanvas canvas;
    expect_size(lay_out(canvas, wide), 200 + 120 * 98.4 + 200, 470);
}

TEST(Layout, SizeSWithNothingBeforeItIsRefused) {
    const char *cases[] = {"{ch}{s/2}{zn}{1}{dr/ }", "{ch}{4/x}{s/2}{zn}{1}{dr/ }"};
    for (const char *markup : cases) {
        SCOPED_TRACE(markup);
        LayoutRecordingCanvas canvas;
        EXPECT_THROW(lay_out(canvas, markup), Refused);
    }
}

} // namespace
} // namespace varitask
