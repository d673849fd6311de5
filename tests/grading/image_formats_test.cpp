// One filled sheet saved in every image form a scanner or a phone writes reads as the same sheet.
#include "grading/grading.h"
#include "scan_maker.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace varitask::testing {
namespace {

std::string encoded(const std::string &extension, const cv::Mat &image) {
    std::vector<uchar> bytes;
    EXPECT_TRUE(cv::imencode(extension, image, bytes)) << extension;
    return std::string(bytes.begin(), bytes.end());
}

TEST(ImageFormats, EveryFormReadsAsTheSameSheet) {
    ensure_gui_application();
    TempDir dir;
    const std::filesystem::path file = SeriesFixture::get().copy_to(dir.path());
    const SheetLayout layout = *SeriesStore::open(file).sheet_layout(3, 1);
    std::mt19937 random(11);
    FilledSheet filled = fill_sheet(layout, random, {MarkStyle::full, MarkStyle::partial});
    const cv::Mat grey = make_scan(SeriesFixture::get().printed(3), filled.marks, {200}, random);

    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    // A photo app's PNG: the paper left transparent (and black under it), only the ink opaque.
    cv::Mat cut_out(grey.size(), CV_8UC4);
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x) {
            uchar g = grey.at<uchar>(y, x);
            cut_out.at<cv::Vec4b>(y, x) = g > 200 ? cv::Vec4b(0, 0, 0, 0) : cv::Vec4b(g, g, g, 255);
        }
    const std::vector<std::pair<std::string, std::string>> forms{
        {"grey.png", encoded(".png", grey)},          {"colour.jpg", encoded(".jpg", colour)},
        {"grey.tif", encoded(".tiff", grey)},         {"colour.tif", encoded(".tiff", colour)},
        {"colour.bmp", encoded(".bmp", colour)},      {"transparent.png", encoded(".png", cut_out)},
    };
    for (const auto &[name, bytes] : forms) {
        SCOPED_TRACE(name);
        TempDir own;
        const std::filesystem::path store_file = SeriesFixture::get().copy_to(own.path());
        SeriesStore store = SeriesStore::open(store_file);
        std::vector<PageOutcome> outcomes;
        grade_scans(store, {own.write(name, bytes)}, [&](const PageOutcome &o) { outcomes.push_back(o); });
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_TRUE(outcomes[0].grade) << outcomes[0].refusal;
        EXPECT_EQ(outcomes[0].grade->variant, 3);
        EXPECT_EQ(outcomes[0].grade->pupil, filled.pupil);
        EXPECT_FALSE(outcomes[0].grade->needs_review());
    }
}

// A feeder's pile in one TIFF: every page is graded or refused with its number, in order.
TEST(ImageFormats, EveryPageOfAMultiPageTiffIsRead) {
    ensure_gui_application();
    TempDir dir;
    const std::filesystem::path store_file = SeriesFixture::get().copy_to(dir.path());
    std::mt19937 random(3);
    std::vector<cv::Mat> pages;
    std::vector<int> pupils;
    for (int variant : {1, 2, 3}) {
        const SheetLayout layout = *SeriesStore::open(store_file).sheet_layout(variant, 1);
        FilledSheet filled = fill_sheet(layout, random, {MarkStyle::full, MarkStyle::partial});
        pages.push_back(make_scan(SeriesFixture::get().printed(variant), filled.marks, {200}, random));
        pupils.push_back(filled.pupil);
        if (variant == 1)
            pages.push_back(cv::Mat(pages.back().size(), CV_8UC1, cv::Scalar(255))); // a sheet fed blank
    }
    const std::filesystem::path tiff = dir.path() / "pile.tif";
    ASSERT_TRUE(cv::imwritemulti(tiff.string(), pages));
    SeriesStore store = SeriesStore::open(store_file);
    std::vector<PageOutcome> outcomes;
    grade_scans(store, {tiff}, [&](const PageOutcome &o) { outcomes.push_back(o); });
    ASSERT_EQ(outcomes.size(), 4u);
    const int variants[] = {1, 0, 2, 3};
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(outcomes[i].page, static_cast<int>(i) + 1);
        if (variants[i] == 0) {
            EXPECT_FALSE(outcomes[i].grade);
            EXPECT_NE(outcomes[i].refusal.find("pile.tif page 2 shows no corner marks"), std::string::npos)
                << outcomes[i].refusal;
            continue;
        }
        ASSERT_TRUE(outcomes[i].grade) << outcomes[i].refusal;
        EXPECT_EQ(outcomes[i].grade->variant, variants[i]);
        EXPECT_EQ(outcomes[i].grade->pupil, pupils[static_cast<std::size_t>(variants[i] - 1)]);
    }
}

} // namespace
} // namespace varitask::testing
