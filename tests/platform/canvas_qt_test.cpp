#include "platform/canvas_qt.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace varitask {
namespace {

class QtCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("varitask-canvas-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Width and height are in twips. The file is written anew on each call, and saving does not
    // clear the canvas, so a test can draw more and save again.
    QImage saved(double width, double height) {
        std::filesystem::path path = folder / "part.bmp";
        canvas.save_part(path, width, height);
        QImage image(QString::fromStdString(path.string()));
        EXPECT_FALSE(image.isNull());
        return image;
    }

    // The threshold at half brightness leaves out the pale edge pixels of smoothed text.
    static bool dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

    // The right and bottom bounds are exclusive, and the rectangle is cut to the image, so a range
    // that lies outside counts 0 instead of reading invalid pixels.
    static int dark_in(const QImage &image, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
                count += dark(image, x, y);
        return count;
    }

    std::filesystem::path folder;
    QtCanvas canvas;
};

// The program's own Liberation Serif, whatever "Times New Roman" is on this machine.
TEST_F(QtCanvasTest, FormulaFontIsTheProgramsLiberationSerif) {
    EXPECT_EQ(canvas.font_family(), "Liberation Serif");
}

TEST_F(QtCanvasTest, WholeCanvasIs705By89Pixels) {
    std::filesystem::path path = folder / "whole.bmp";
    canvas.save(path);
    QImage image(QString::fromStdString(path.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 705);
    EXPECT_EQ(image.height(), 89);
    // QImage can load other formats too, so the signature shows that the file really is a BMP.
    EXPECT_EQ(read_file(path).substr(0, 2), "BM");
}

// Sizes go to the nearest whole pixel: 1587.2 / 15 = 105.8 gives 106, and 470 / 15 = 31.3 gives
// 31.
TEST_F(QtCanvasTest, PartSizesAreTheTwipsAtFifteenToThePixel) {
    struct Case {
        double width, height;
        int px_width, px_height;
    } cases[] = {{1587.2, 470, 106, 31}, {1292, 890, 86, 59}, {1142, 890, 76, 59}, {200, 470, 13, 31}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        QImage image = saved(c.width, c.height);
        EXPECT_EQ(image.width(), c.px_width);
        EXPECT_EQ(image.height(), c.px_height);
        EXPECT_LE(std::abs(image.width() * 15 - c.width), 15);
        EXPECT_LE(std::abs(image.height() * 15 - c.height), 15);
    }
}

TEST_F(QtCanvasTest, LinesAreOnePixelWideAndPartsBeyondTheCanvasAreWhite) {
    // Row 370 / 15 = 24.67 is rounded to 25, not cut to 24.
    canvas.line(300, 370, 1500, 370); // pixels 20..100 on row 25
    canvas.line(10500, 0, 10500, 1335);
    // This asks for 800 by 100 pixels, more than the canvas has, to see what fills the rest.
    QImage image = saved(12000, 1500);
    EXPECT_EQ(image.width(), 800);
    for (int x = 20; x <= 100; ++x)
        EXPECT_TRUE(dark(image, x, 25)) << x;
    EXPECT_EQ(dark_in(image, 0, 24, 20, 27), 0);
    // Clean rows directly above and below the line prove that it is one pixel thick.
    EXPECT_EQ(dark_in(image, 20, 24, 101, 25) + dark_in(image, 20, 26, 101, 27), 0);
    EXPECT_TRUE(dark(image, 700, 10));
    EXPECT_EQ(dark_in(image, 705, 0, 800, 100), 0); // right of the canvas
    EXPECT_EQ(dark_in(image, 0, 89, 800, 100), 0);  // below it
}

TEST_F(QtCanvasTest, TextStandsBelowAndRightOfItsPosition) {
    canvas.set_font_size(12);
    canvas.point(1500, 300); // pixel (100, 20)
    canvas.print(cp("Ж x+1"));
    QImage image = saved(4000, 1335);
    EXPECT_EQ(dark_in(image, 0, 0, 98, 89), 0);      // nothing left of the position (but the italic slant)
    EXPECT_EQ(dark_in(image, 0, 0, 267, 20), 0);     // nothing above it
    EXPECT_GT(dark_in(image, 100, 20, 115, 40), 10); // the Ж: a 12-point line box is about 18 pixels
    EXPECT_GT(dark_in(image, 125, 20, 170, 40), 10);
    EXPECT_EQ(dark_in(image, 0, 42, 267, 89), 0);
}

TEST_F(QtCanvasTest, SizeAndUnderlineApplyToLaterText) {
    canvas.set_font_size(24);
    canvas.point(150, 150);
    canvas.print("x");
    canvas.set_font_size(8);
    canvas.set_underline(true);
    canvas.point(3000, 150);
    canvas.print("<");
    QImage image = saved(4500, 1335);
    // Rows are scanned downwards and each hit overwrites the last, so these end as the lowest dark
    // row of each text.
    int big_bottom = 0, small_bottom = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (dark_in(image, 10, y, 60, y + 1) > 0)
            big_bottom = y;
        if (dark_in(image, 200, y, 230, y + 1) > 0)
            small_bottom = y;
    }
    EXPECT_GT(big_bottom, 30);   // 24 points: 32 pixels of em
    // The text starts at row 150 / 15 = 10 and 8 points are about 11 pixels, so its bottom lies
    // near row 20. A size still at 24 would go well past 25.
    EXPECT_LT(small_bottom, 25); // 8 points, underline included
    EXPECT_GT(small_bottom, 15);
}

TEST_F(QtCanvasTest, WhitePointOnlyPlacesText) {
    canvas.line(0, 300, 1500, 300);
    // The point lands on pixel (50, 20), in the middle of the line, and whitens just that pixel:
    // its neighbours 49 and 51 stay dark.
    canvas.point(750, 300);
    QImage image = saved(1500, 600);
    EXPECT_FALSE(dark(image, 50, 20));
    EXPECT_TRUE(dark(image, 49, 20));
    EXPECT_TRUE(dark(image, 51, 20));
    canvas.point(-500, 99999); // off the canvas: nothing happens
}

TEST_F(QtCanvasTest, ClearLeavesWhite) {
    // The diagonal runs from corner to corner, so marks left anywhere along the canvas would show.
    canvas.line(0, 0, 10575, 1335);
    canvas.clear();
    QImage image = saved(10575, 1335);
    EXPECT_EQ(dark_in(image, 0, 0, 705, 89), 0);
}

TEST_F(QtCanvasTest, UnwritableFileIsRefusedAndTheOldOneStays) {
    std::filesystem::path missing = folder / "no-such-folder" / "www_2.bmp";
    try {
        canvas.save_part(missing, 1000, 470);
        FAIL() << "not refused";
    } catch (const Refused &refused) {
        EXPECT_NE(std::string(refused.what()).find(missing.string()), std::string::npos) << refused.what();
    }
    std::filesystem::path taken = folder / "ImageF"; // a folder stands where the file should go
    // The folder is not empty, so even a plain remove of the target would fail, and the check
    // below can tell whether its contents survived.
    std::filesystem::create_directories(taken / "inside");
    EXPECT_THROW(canvas.save(taken), Refused);
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
    // A width of 1e9 twips is about 67 million pixels, which has to end in a refusal like the
    // other failures.
    EXPECT_THROW(canvas.save_part(folder / "huge.bmp", 1e9, 470), Refused);
}

} // namespace
} // namespace varitask
