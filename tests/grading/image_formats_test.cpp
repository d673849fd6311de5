// One filled sheet saved in every image form a scanner or a phone writes reads as the same sheet.
#include "grading/grading.h"
#include "scan_maker.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <zlib.h>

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
        {"grey.png", encoded(".png", grey)},     {"colour.jpg", encoded(".jpg", colour)},
        {"grey.tif", encoded(".tiff", grey)},    {"colour.tif", encoded(".tiff", colour)},
        {"colour.bmp", encoded(".bmp", colour)}, {"transparent.png", encoded(".png", cut_out)},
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

/// A PNG of grey pixels written row by row with the filter `filter_of(row)` gives it (0 none,
/// 1 left, 2 above, 3 their mean, 4 the nearest of left, above and above-left), and the chunks
/// given placed before the image data.
std::string grey_png(const cv::Mat &grey, const std::function<int(int)> &filter_of,
                     const std::string &before = {}) {
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string &type, const std::string &body) {
        const std::string typed = type + body;
        return be32(static_cast<std::uint32_t>(body.size())) + typed +
               be32(static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef *>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    std::string rows;
    for (int y = 0; y < grey.rows; ++y) {
        const int filter = filter_of(y);
        rows += static_cast<char>(filter);
        for (int x = 0; x < grey.cols; ++x) {
            const int left = x > 0 ? grey.at<uchar>(y, x - 1) : 0, up = y > 0 ? grey.at<uchar>(y - 1, x) : 0,
                      corner = x > 0 && y > 0 ? grey.at<uchar>(y - 1, x - 1) : 0;
            const int guess = left + up - corner, to_left = std::abs(guess - left),
                      to_up = std::abs(guess - up), to_corner = std::abs(guess - corner);
            const int nearest = to_left <= to_up && to_left <= to_corner ? left
                                : to_up <= to_corner                     ? up
                                                                         : corner;
            const int predicted[] = {0, left, up, (left + up) / 2, nearest};
            rows += static_cast<char>((grey.at<uchar>(y, x) - predicted[filter]) & 0xFF);
        }
    }
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf packed_size = static_cast<uLongf>(packed.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &packed_size,
                        reinterpret_cast<const Bytef *>(rows.data()), static_cast<uLong>(rows.size()), 6),
              Z_OK);
    packed.resize(packed_size);
    const std::string header = be32(static_cast<std::uint32_t>(grey.cols)) +
                               be32(static_cast<std::uint32_t>(grey.rows)) + std::string("\x08\0\0\0\0", 5);
    // The image data in two chunks, as writers that flush as they go leave it.
    const std::size_t half = packed.size() / 2;
    return std::string("\x89PNG\r\n\x1a\n") + chunk("IHDR", header) + before +
           chunk("IDAT", packed.substr(0, half)) + chunk("IDAT", packed.substr(half)) + chunk("IEND", "");
}

cv::Mat only_page(const std::string &bytes) {
    cv::Mat read;
    read_scan_pages(bytes, [&](ScanPage &p) { read = p.grey.clone(); });
    return read;
}

// A scanner's grey PNG reads pixel for pixel whatever filter each row was written with; one with
// a transparent grey reads that grey as the paper under it; one whose data is damaged is refused.
TEST(ImageFormats, GreyPngsReadPixelForPixel) {
    ensure_gui_application();
    cv::Mat grey(23, 37, CV_8UC1);
    cv::randu(grey, 0, 256);
    grey.row(5).setTo(0);
    grey.col(7).setTo(255);
    const std::vector<std::pair<const char *, std::function<int(int)>>> filters{
        {"none", [](int) { return 0; }},    {"left", [](int) { return 1; }},
        {"above", [](int) { return 2; }},   {"mean", [](int) { return 3; }},
        {"nearest", [](int) { return 4; }}, {"each row its own", [](int y) { return y % 5; }},
    };
    for (const auto &[name, filter_of] : filters) {
        SCOPED_TRACE(name);
        const cv::Mat read = only_page(grey_png(grey, filter_of));
        ASSERT_EQ(read.size(), grey.size());
        EXPECT_EQ(cv::countNonZero(read != grey), 0);
    }

    // Grey 0 transparent: those pixels are the white paper.
    const std::string transparent_black =
        std::string("\0\0\0\x02tRNS\0\0", 10) + std::string("\x76\x8f\x35\x56", 4);
    std::string with_transparency = grey_png(
        grey, [](int y) { return y % 5; }, transparent_black);
    const std::size_t trns = with_transparency.find("tRNS");
    ASSERT_NE(trns, std::string::npos);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(&with_transparency[trns]), 6));
    for (int i = 0; i < 4; ++i)
        with_transparency[trns + 6 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    cv::Mat expected = grey.clone();
    expected.setTo(255, grey == 0);
    const cv::Mat read = only_page(with_transparency);
    ASSERT_EQ(read.size(), grey.size());
    EXPECT_EQ(cv::countNonZero(read != expected), 0);

    // A byte of the image data changed: its checksum no longer holds.
    std::string damaged = grey_png(grey, [](int) { return 4; });
    damaged[damaged.find("IDAT") + 20] ^= 0x10;
    EXPECT_THROW(only_page(damaged), Refused);
}

// A scan is known again by its content hash, which stores keep: SHA-256 in hex, whatever computes it.
TEST(ImageFormats, TheContentHashIsTheStoredDigest) {
    const std::pair<std::string, const char *> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto &[bytes, digest] : cases)
        EXPECT_EQ(content_hash(bytes), digest) << bytes.size() << " bytes";
}

} // namespace
} // namespace varitask::testing
