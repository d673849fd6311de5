#include "fractions/dr_ur.h"

#include "core/refused.h"
#include "platform/canvas_qt.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace varitask {
namespace {

constexpr const char *any_line = "a=1;as=3;b=1;bs=-5;c=1;cs=1;d=1;ds=-2;e=1;es=1;f=1;fs=1;g=1;gs=1;";

/// dr_ur drawing on the Qt canvas into a fresh working folder.
class Pixels : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test runs in a process of its own, maybe at the same time as the others.
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        workdir = std::filesystem::temp_directory_path() /
                  ("varitask-fractions-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(workdir);
        std::filesystem::create_directories(workdir / "ImageF");
        services.canvas = &canvas;
        services.workdir = workdir;
    }
    void TearDown() override { std::filesystem::remove_all(workdir); }

    QImage draw(const std::string &a, double kl_pic = 0, double n_pic = 1) {
        s.kl_pic = kl_pic;
        s.n_pic = n_pic;
        FormulaPicture picture = dr_ur_picture(s, services, draws, a, any_line);
        QImage image(QString::fromStdString(picture.file.string()));
        EXPECT_FALSE(image.isNull()) << picture.file;
        return image;
    }

    static int dark_in(const QImage &image, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
                count += qGray(image.pixel(x, y)) < 128;
        return count;
    }

    std::filesystem::path workdir;
    QtCanvas canvas;
    Services services;
    ProgramState s;
    RandomStream draws{1};
};

TEST_F(Pixels, FractionBarAndTextsStandWhereTheLayoutPutsThem) {
    // numerator at (200, 50), denominator at (397, 470), bar at y 370 from 200 to 692, "=" at (792, 230)
    QImage image = draw("{ch}{12/x+ 15}{zn}{12/x}{dr/=}");
    ASSERT_EQ(image.width(), 76);
    ASSERT_EQ(image.height(), 59);
    EXPECT_EQ(dark_in(image, 14, 25, 46, 26), 32); // the bar: row 370 / 15, pixels 200/15 .. 692/15
    EXPECT_LT(dark_in(image, 14, 24, 46, 25), 16);
    EXPECT_LT(dark_in(image, 14, 26, 46, 27), 16);
    EXPECT_GT(dark_in(image, 13, 3, 47, 24), 40);  // x+ 15
    EXPECT_GT(dark_in(image, 26, 31, 36, 50), 10); // x
    EXPECT_EQ(dark_in(image, 13, 27, 25, 59), 0);  // left of the centred x
    EXPECT_EQ(dark_in(image, 38, 27, 52, 59), 0);  // right of it
    EXPECT_GT(dark_in(image, 52, 16, 64, 31), 8);  // =
    EXPECT_EQ(dark_in(image, 0, 0, 12, 59), 0);    // the margin before the element
    EXPECT_EQ(dark_in(image, 0, 52, 76, 59), 0);   // below the denominator line
    EXPECT_EQ(dark_in(image, 65, 0, 76, 59), 0);   // after the sign's room

    QImage whole(QString::fromStdString((workdir / "www_1.bmp").string()));
    EXPECT_EQ(whole.width(), 705);
    EXPECT_EQ(whole.height(), 89);
    EXPECT_EQ(dark_in(whole, 14, 25, 46, 26), 32);
}

TEST_F(Pixels, PictureSizesOfTheWorkedExamples) {
    struct Case {
        const char *a;
        int width, height; // 1587.2 x 470, 1292 x 890, 1142 x 890 twips
    } cases[] = {
        {"{ch}{12/sq/x+a}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }", 106, 31},
        {"{ch}{12/x-a}{zn}{12/x+c}{dr/=}{ch}{12/2}{zn}{1}{dr/ }", 86, 59},
        {"{ch}{12/x+ 15}{zn}{12/x}{dr/=}", 76, 59},
    };
    int n_pic = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        QImage image = draw(c.a, 1, ++n_pic);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_TRUE(std::filesystem::exists(workdir / "ImageF" / ("www " + std::to_string(n_pic) + ".bmp")));
    }
}

TEST_F(Pixels, RootOverATermIsOnTheCanvas) {
    // the " k" root: strokes from y 0 to 300, bar at y 0 from x 100 to the term's end
    QImage image = draw("{ch}{12/x+ 1}{zn}{1}{dr/ k}");
    EXPECT_GT(dark_in(image, 7, 0, 40, 1), 30);
    EXPECT_GT(dark_in(image, 1, 8, 8, 20), 5);
    EXPECT_GT(dark_in(image, 13, 4, 40, 22), 30); // the text under it
}

TEST_F(Pixels, MissingPictureFolderIsRefusedAndNamed) {
    std::filesystem::remove_all(workdir / "ImageF");
    s.kl_pic = 1;
    s.n_pic = 2;
    s.factor_table[1][1] = "kept";
    try {
        dr_ur(s, services, draws, "{ch}{12/x}{zn}{12/x-a}{dr/=}", any_line);
        FAIL() << "not refused";
    } catch (const Refused &refused) {
        EXPECT_NE(std::string(refused.what()).find("www 2.bmp"), std::string::npos) << refused.what();
    }
    EXPECT_EQ(s.factor_table[1][1], "kept");
    EXPECT_FALSE(std::filesystem::exists(workdir / "www_1.bmp"));
}

} // namespace
} // namespace varitask
