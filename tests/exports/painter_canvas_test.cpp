/*
 * Checks how a formula's drawing, a list of DrawOp steps in units of which 15 make a screen pixel,
 * turns into a picture. The picture tests render a drawing and reduce the image to the box of its
 * dark pixels or the row of its longest bar, so two sizes can be compared without matching pixels
 * one by one. The tests of radicals_cleared and on_the_axis render nothing: they compare the
 * returned drawing with the original at equal indexes, which relies on both holding the same steps
 * in the same order.
 */
#include "exports/painter_canvas.h"

#include "platform/canvas_qt.h"
#include "series_fixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace varitask {
namespace {

// The box starts inside out, so the first dark pixel sets all four sides through min and max. An
// image without dark pixels leaves it that way, with left above right.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

/// The box of the dark pixels, in pixels of `scale` times the screen size given back in screen pixels.
Box dark_box(const QImage &image, int scale) {
    Box b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                // Integer division puts pixels 40 and 41 of a double-size image both on screen
                // pixel 20.
                b.left = std::min(b.left, x / scale);
                b.top = std::min(b.top, y / scale);
                b.right = std::max(b.right, x / scale);
                b.bottom = std::max(b.bottom, y / scale);
            }
    return b;
}

/// The row holding the longest run of dark pixels: a fraction bar.
int bar_row(const QImage &image, int scale) {
    int best = -1, best_run = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            // The strict comparison keeps the topmost of equally long runs, so a bar two pixels
            // thick reports its upper row.
            if (run > best_run)
                best_run = run, best = y;
        }
    }
    return best / scale;
}

TEST(PainterCanvas, APictureForTheWebIsTheScreenPictureAtTwiceItsSize) {
    struct Case {
        const char *markup;
    } cases[] = {
        {"{ch}{12/x+ 15}{zn}{12/x}{dr/=}"},
        {"{ch}{12/sq/x+3}{zn}{12/x-1}{dr/=}{ch}{12/2}{zn}{1}{dr/ }"},
        {"{ch}{12/x}{s/2}{zn}{1}{dr/+}{ch}{12/3}{zn}{1}{dr/]}{ch}{12/0}{zn}{1}{dr/ }"},
    };
    QtCanvas screen;
    testing::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        PictureFile picture = testing::formula("ImageF/www 1.bmp", c.markup);
        replay(picture.drawing, screen);
        std::filesystem::path bmp = dir.path() / "www.bmp";
        screen.save_part(bmp, picture.width, picture.height);
        QImage small(QString::fromStdString(bmp.string()));
        QImage large;
        ASSERT_TRUE(large.loadFromData(picture_png(picture), "PNG"));
        // The large image's coordinates are halved below, so the two boxes are comparable only if
        // the size is exactly doubled.
        ASSERT_EQ(large.size(), small.size() * 2);
        Box a = dark_box(small, 1), b = dark_box(large, 2);
        // Fonts render a little differently at the two sizes; the layout must be the same.
        EXPECT_NEAR(a.left, b.left, 2);
        EXPECT_NEAR(a.top, b.top, 2);
        EXPECT_NEAR(a.right, b.right, 3);
        EXPECT_NEAR(a.bottom, b.bottom, 2);
        EXPECT_NEAR(bar_row(small, 1), bar_row(large, 2), 1);
    }
}

TEST(PainterCanvas, WhatFallsOutsideThePictureIsLost) {
    PictureFile picture;
    picture.width = 300; // 20 x 10 screen pixels
    picture.height = 150;
    // Both lines run 200 screen pixels, far past the 20 by 10 picture. With the origin at (50, 50)
    // they lie on y = 50 + 75 / 15 = 55 and x = 50 + 150 / 15 = 60.
    picture.drawing.ops = {{DrawOp::Kind::line, 0, 75, 3000, 75, false, {}},
                           {DrawOp::Kind::line, 150, 0, 150, 3000, false, {}}};
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends painting on the page before its pixels
        // are read.
        QPainter painter(&page);
        draw_picture(painter, picture, QPointF(50, 50), 1.0 / 15);
    }
    Box b = dark_box(page, 1);
    EXPECT_GE(b.left, 50);
    EXPECT_GE(b.top, 50);
    EXPECT_LE(b.right, 70);
    EXPECT_LE(b.bottom, 60);
    // A blank page would pass the four bounds above, because an untouched box has left at 1 << 30
    // and right at -1. This check is the one that fails then.
    EXPECT_LT(qGray(page.pixel(60, 55)), 128); // the lines cross inside
}

TEST(PainterCanvas, AWholeCanvasPictureKeepsTheCanvasSize) {
    PictureFile picture;
    EXPECT_EQ(picture_pixels(picture), QSize(705, 89));
    picture.width = 1142;
    // 1142 / 15 is 76.1 and 890 / 15 is 59.3, so the expected size drops the fractions.
    picture.height = 890;
    EXPECT_EQ(picture_pixels(picture), QSize(76, 59));
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

TEST(RadicalsCleared, TheBarClearsAnExponentAndTheSignItsFirstCharacter) {
    PictureFile p = testing::formula(
        "ImageF/www 1.bmp", "{ch}{12/sq/x}{s/2}{12/ - 9x + 4}{zn}{1}{dr/=}{ch}{12/x - 7}{zn}{1}{dr/ }");
    Drawing cleared = radicals_cleared(p.drawing);
    ASSERT_EQ(cleared.ops.size(), p.drawing.ops.size());
    double bar_before = 0, bar_after = 0;
    int moved_points = 0;
    for (std::size_t i = 0; i < p.drawing.ops.size(); ++i) {
        const DrawOp &a = p.drawing.ops[i], &b = cleared.ops[i];
        // Only a horizontal line longer than 500 units, about 33 screen pixels, counts as the bar.
        // If none is found both heights stay 0 and the strict comparison after the loop fails.
        if (a.kind == DrawOp::Kind::line && a.y1 == a.y2 && a.x2 - a.x1 > 500) {
            bar_before = a.y1;
            bar_after = b.y1;
        }
        if (a.kind == DrawOp::Kind::point && b.x1 != a.x1)
            ++moved_points;
    }
    EXPECT_LT(bar_after, bar_before) << "the bar rises over the exponent";
    EXPECT_EQ(moved_points, 3) << "x, its exponent and the rest of the radicand move off the sign";
    // What is not under a root stays as it is.
    PictureFile plain =
        testing::formula("ImageF/www 2.bmp", "{ch}{12/x-8}{zn}{12/x-7}{dr/=}{ch}{12/2}{zn}{1}{dr/ }");
    Drawing same = radicals_cleared(plain.drawing);
    for (std::size_t i = 0; i < plain.drawing.ops.size(); ++i) {
        EXPECT_EQ(same.ops[i].x1, plain.drawing.ops[i].x1);
        EXPECT_EQ(same.ops[i].y1, plain.drawing.ops[i].y1);
    }
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

TEST(OnTheAxis, TheSignAndTheRightSideStandOnTheFractionsLine) {
    PictureFile p =
        testing::formula("ImageF/www 1.bmp", "{ch}{12/x - 2}{zn}{12/x - 5}{dr/=}{ch}{12/4}{zn}{1}{dr/ }");
    Drawing moved = on_the_axis(p.drawing);
    double bar = 0;
    std::vector<double> tops_before, tops_after; // of the texts beside the fraction
    for (std::size_t i = 0; i + 1 < p.drawing.ops.size(); ++i) {
        const DrawOp &op = p.drawing.ops[i];
        if (op.kind == DrawOp::Kind::line && op.y1 == op.y2)
            bar = op.y1;
        const DrawOp &next = p.drawing.ops[i + 1];
        // A point step places the print step that follows it, so the height of a text is read from
        // the point before it.
        if (op.kind == DrawOp::Kind::point && next.kind == DrawOp::Kind::print &&
            (next.text == "=" || next.text == "4")) {
            tops_before.push_back(op.y1);
            tops_after.push_back(moved.ops[i].y1);
        }
    }
    ASSERT_EQ(tops_after.size(), 2u);
    // Without this difference the equality on the next line would hold even if nothing had moved.
    EXPECT_NE(tops_before[0], tops_before[1]) << "the layout sets them apart";
    EXPECT_EQ(tops_after[0], tops_after[1]) << "on one line";
    // 0.525 * 12 * 20 is 126 units, so the text is expected to start 8.4 screen pixels above the
    // bar.
    EXPECT_NEAR(tops_after[0], bar - 0.525 * 12 * 20, 0.01) << "the sign's middle on the bar";
    // The fraction's own texts and a formula without a fraction stay where they are.
    PictureFile root =
        testing::formula("ImageF/www 2.bmp", "{ch}{12/sq/x+5\\}{zn}{1}{dr/=}{ch}{12/x-1}{zn}{1}{dr/ }");
    Drawing same = on_the_axis(root.drawing);
    for (std::size_t i = 0; i < root.drawing.ops.size(); ++i)
        EXPECT_EQ(same.ops[i].y1, root.drawing.ops[i].y1);
}

} // namespace
} // namespace varitask
