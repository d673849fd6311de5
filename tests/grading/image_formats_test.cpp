// One filled sheet saved in every image form a scanner or a phone writes reads as the same sheet.
#include "grading/grading.h"
#include "scan_files.h"
#include "scan_maker.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <jpeglib.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <zlib.h>

#include <cstdio>

namespace varitask::testing {
namespace {

// The extension chooses the codec. A failure is recorded with EXPECT_TRUE because ASSERT_TRUE
// needs a function returning void. Building the string from a range keeps zero bytes.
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
        {"grey.png", encoded(".png", grey)},
        {"colour.jpg", encoded(".jpg", colour)},
        {"grey.tif", encoded(".tiff", grey)},
        {"colour.tif", encoded(".tiff", colour)},
        {"colour.bmp", encoded(".bmp", colour)},
        {"transparent.png", encoded(".png", cut_out)},
        {"fax.tif", fax_tiff({grey}, dir.path() / "fax.tif")},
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

/// A PNG written by hand: rows of `image` (1, 3 or 4 channels, in the file's order: red first),
/// each with the filter `filter_of(row)`, the chunks `before` placed before the image data
/// (0 none, 1 left, 2 above, 3 their mean, 4 the nearest of left, above and above-left).
std::string png_of(const cv::Mat &image, const std::function<int(int)> &filter_of,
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
    const int bpp = image.channels();
    const cv::Mat whole = image.isContinuous() ? image : image.clone();
    const std::string rows = png_filtered_rows(whole.ptr<std::uint8_t>(0), whole.rows,
                                               static_cast<std::size_t>(whole.cols * bpp), bpp, filter_of);
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf packed_size = static_cast<uLongf>(packed.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &packed_size,
                        reinterpret_cast<const Bytef *>(rows.data()), static_cast<uLong>(rows.size()), 6),
              Z_OK);
    packed.resize(packed_size);
    const char colour_type = bpp == 1 ? 0 : bpp == 3 ? 2 : 6;
    const std::string header = be32(static_cast<std::uint32_t>(image.cols)) +
                               be32(static_cast<std::uint32_t>(image.rows)) + std::string("\x08", 1) +
                               colour_type + std::string("\0\0\0", 3);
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
        const cv::Mat read = only_page(png_of(grey, filter_of));
        ASSERT_EQ(read.size(), grey.size());
        EXPECT_EQ(cv::countNonZero(read != grey), 0);
    }

    // Grey 0 transparent: those pixels are the white paper.
    const std::string transparent_black =
        std::string("\0\0\0\x02tRNS\0\0", 10) + std::string("\x76\x8f\x35\x56", 4);
    std::string with_transparency = png_of(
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
    std::string damaged = png_of(grey, [](int) { return 4; });
    damaged[damaged.find("IDAT") + 20] ^= 0x10;
    EXPECT_THROW(only_page(damaged), Refused);
}

/// What Qt's reader makes of the bytes as a grey page, transparent parts over white paper: the
/// page every decoder of the scan reader has to give. Empty when Qt cannot decode them.
cv::Mat qt_grey(const std::string &bytes) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(512);
    QImage image = QImageReader(&buffer).read();
    if (image.isNull())
        return {};
    if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(line[x]);
                auto over_white = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                line[x] =
                    qRgb(over_white(qRed(line[x])), over_white(qGreen(line[x])), over_white(qBlue(line[x])));
            }
        }
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat grey(image.height(), image.width(), CV_8UC1);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width(), grey.ptr<std::uint8_t>(y));
    return grey;
}

/// A colourful page: coloured inks over tinted paper, gradients and noise, odd sides (the last
/// blocks of a JPEG and the last bytes of a PNG row are partial).
cv::Mat colour_page(int width, int height, int channels) {
    cv::Mat page(height, width, CV_8UC(channels));
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = page.ptr<std::uint8_t>(y) + x * channels;
            const bool ink = (x / 9 + y / 7) % 5 == 0;
            const int base[] = {ink ? 30 + (x * 5) % 200 : 236, ink ? 200 - (y * 3) % 180 : 244,
                                ink ? (x * y) % 256 : 250};
            for (int c = 0; c < 3; ++c)
                p[c] = cv::saturate_cast<std::uint8_t>(base[c] + noise(random));
            if (channels == 4)
                p[3] = static_cast<std::uint8_t>(x % 3 == 0 ? 255 : (x * 7 + y * 13) % 256);
        }
    return page;
}

/// How a JPEG of the test is written.
struct JpegForm {
    J_COLOR_SPACE stored = JCS_YCbCr;   ///< JCS_GRAYSCALE, JCS_YCbCr, JCS_RGB or JCS_CMYK
    int h_sampling = 2, v_sampling = 2; ///< of the first component (2, 2: 4:2:0; 1, 1: 4:4:4)
    bool progressive = false;
    std::vector<std::pair<int, std::string>> markers = {}; ///< written after the header (marker, body)
};

/// A JPEG of `image` (grey, or red, green, blue; CMYK made from it) written by the JPEG library.
std::string jpeg_of(const cv::Mat &image, const JpegForm &form) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(image.cols);
    c.image_height = static_cast<JDIMENSION>(image.rows);
    const bool cmyk = form.stored == JCS_CMYK;
    c.input_components = image.channels() == 1 ? 1 : cmyk ? 4 : 3;
    c.in_color_space = image.channels() == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, form.stored);
    jpeg_set_quality(&c, 85, TRUE);
    if (form.stored == JCS_YCbCr) {
        c.comp_info[0].h_samp_factor = form.h_sampling;
        c.comp_info[0].v_samp_factor = form.v_sampling;
    }
    if (form.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    for (const auto &[marker, body] : form.markers)
        jpeg_write_marker(&c, marker, reinterpret_cast<const JOCTET *>(body.data()),
                          static_cast<unsigned>(body.size()));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.cols) * 4);
    while (c.next_scanline < c.image_height) {
        const std::uint8_t *in = image.ptr<std::uint8_t>(static_cast<int>(c.next_scanline));
        JSAMPROW line = const_cast<JSAMPROW>(in);
        if (cmyk) {
            for (int x = 0; x < image.cols; ++x)
                for (int k = 0; k < 4; ++k)
                    row[static_cast<std::size_t>(x * 4 + k)] = static_cast<std::uint8_t>(
                        k < 3 ? in[x * 3 + k] : 255 - (in[x * 3] + in[x * 3 + 1]) / 2);
            line = row.data();
        }
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    std::string bytes(reinterpret_cast<const char *>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

/// An EXIF block saying the picture is to be turned (orientation 6: a quarter turn clockwise).
std::string exif_turned() {
    return std::string("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
}

// Every decoder of the reader gives exactly the grey page Qt's reader and conversion give: colour
// PNGs with each row filter and with alpha, grey and colour JPEGs of every sampling, progressive,
// with an EXIF orientation (which Qt leaves alone) or a colour profile (which Qt follows), and the
// forms left to Qt's reader (a profile in pieces, CMYK, RGB-coded JPEG, a PNG's gamma); a file whose data is
// damaged reads as Qt reads it, or is refused when Qt cannot decode it.
TEST(ImageFormats, EveryDecoderGivesQtsGreyPage) {
    ensure_gui_application();
    const cv::Mat rgb = colour_page(203, 157, 3), rgba = colour_page(203, 157, 4);
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    auto each_row_its_own = [](int y) { return y % 5; };
    const std::string gamma = std::string("\0\0\0\x04gAMA\0\0\xb1\x8f", 12) + "\x0b\xfc\x61\x05";
    const std::string p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile().toStdString(),
                      srgb = QColorSpace(QColorSpace::SRgb).iccProfile().toStdString();
    std::string damaged = jpeg_of(rgb, {});
    for (std::size_t at = damaged.size() / 2; at < damaged.size() / 2 + 40; ++at)
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    const std::vector<std::pair<const char *, std::string>> cases{
        {"colour PNG, no filter", png_of(rgb, [](int) { return 0; })},
        {"colour PNG, left", png_of(rgb, [](int) { return 1; })},
        {"colour PNG, above", png_of(rgb, [](int) { return 2; })},
        {"colour PNG, mean", png_of(rgb, [](int) { return 3; })},
        {"colour PNG, nearest", png_of(rgb, [](int) { return 4; })},
        {"colour PNG with alpha, each row its own filter", png_of(rgba, each_row_its_own)},
        {"colour PNG with a gamma (Qt's)", png_of(rgb, each_row_its_own, gamma)},
        {"colour PNG by the usual writer", encoded(".png", rgb)},
        {"grey JPEG", jpeg_of(grey, {.stored = JCS_GRAYSCALE})},
        {"grey progressive JPEG", jpeg_of(grey, {.stored = JCS_GRAYSCALE, .progressive = true})},
        {"colour JPEG 4:2:0", jpeg_of(rgb, {})},
        {"colour JPEG 4:2:2", jpeg_of(rgb, {.v_sampling = 1})},
        {"colour JPEG 4:4:4", jpeg_of(rgb, {.h_sampling = 1, .v_sampling = 1})},
        {"colour progressive JPEG", jpeg_of(rgb, {.progressive = true})},
        {"colour JPEG turned by EXIF", jpeg_of(rgb, {.markers = {{JPEG_APP0 + 1, exif_turned()}}})},
        {"colour JPEG with a colour profile",
         jpeg_of(rgb, {.markers = {{JPEG_APP0 + 2, std::string("ICC_PROFILE\0\x01\x01", 14) + p3}}})},
        {"colour JPEG with an sRGB profile",
         jpeg_of(rgb, {.markers = {{JPEG_APP0 + 2, std::string("ICC_PROFILE\0\x01\x01", 14) + srgb}}})},
        {"colour JPEG with a profile in two pieces (Qt's)",
         jpeg_of(rgb,
                 {.markers = {{JPEG_APP0 + 2, std::string("ICC_PROFILE\0\x01\x02", 14) + p3.substr(0, 100)},
                              {JPEG_APP0 + 2, std::string("ICC_PROFILE\0\x02\x02", 14) + p3.substr(100)}}})},
        {"colour JPEG with a profile Qt cannot use",
         jpeg_of(rgb,
                 {.markers = {{JPEG_APP0 + 2, std::string("ICC_PROFILE\0\x01\x01", 14) + "not a profile"}}})},
        {"RGB-coded JPEG (Qt's)", jpeg_of(rgb, {.stored = JCS_RGB, .h_sampling = 1, .v_sampling = 1})},
        {"CMYK JPEG (Qt's)", jpeg_of(rgb, {.stored = JCS_CMYK, .h_sampling = 1, .v_sampling = 1})},
        {"colour JPEG by the usual writer", encoded(".jpg", rgb)},
        {"colour JPEG with damaged data", damaged},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        const cv::Mat expected = qt_grey(bytes);
        if (expected.empty()) {
            EXPECT_THROW(only_page(bytes), Refused);
            continue;
        }
        const cv::Mat read = only_page(bytes);
        ASSERT_EQ(read.size(), expected.size());
        EXPECT_EQ(cv::countNonZero(read != expected), 0);
    }
    // The profile is honoured, not passed over: its page is not the plain colour's.
    EXPECT_GT(cv::countNonZero(qt_grey(cases[15].second) != qt_grey(cases[10].second)), 0);
}

// A thread decodes page after page with the buffers the page before left: each page reads as it
// does alone, whatever came before it (larger, smaller, colour or grey, damaged).
TEST(ImageFormats, PagesDecodedOneAfterAnotherReadAsEachAlone) {
    ensure_gui_application();
    const cv::Mat large = colour_page(411, 297, 3), other = colour_page(411, 297, 4);
    cv::Mat grey;
    cv::cvtColor(colour_page(97, 61, 3), grey, cv::COLOR_RGB2GRAY);
    std::string damaged = png_of(large, [](int y) { return y % 5; });
    damaged.resize(damaged.size() - 40);
    damaged += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    const std::string pages[] = {
        png_of(large, [](int y) { return 4 - y % 5; }),   png_of(grey, [](int y) { return y % 5; }), damaged,
        png_of(other, [](int y) { return (y + 2) % 5; }), png_of(large, [](int) { return 1; }),
    };
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const cv::Mat expected = qt_grey(pages[i]);
        if (expected.empty()) {
            EXPECT_THROW(only_page(pages[i]), Refused);
            continue;
        }
        const cv::Mat read = only_page(pages[i]);
        ASSERT_EQ(read.size(), expected.size());
        EXPECT_EQ(cv::countNonZero(read != expected), 0);
    }
}

// A JPEG much finer than the reading needs (a 600 dpi scan) comes at half its size, the page
// Qt's reader gives averaged two by two but for the decoder's rounding; a 300 dpi one as it is.
TEST(ImageFormats, AJpegFinerThanTheReadingNeedsIsDecodedSmaller) {
    ensure_gui_application();
    cv::Mat rgb = colour_page(203, 157, 3);
    cv::resize(rgb, rgb, cv::Size(4961, 7016), 0, 0, cv::INTER_LINEAR); // A4 at 600 dpi
    const std::string bytes = jpeg_of(rgb, {});
    const cv::Mat read = only_page(bytes);
    ASSERT_EQ(read.size(), cv::Size(2481, 3508)); // an odd side rounded up
    cv::Mat expected;
    cv::resize(qt_grey(bytes), expected, read.size(), 0, 0, cv::INTER_AREA);
    cv::Mat difference;
    cv::absdiff(read, expected, difference);
    EXPECT_LT(cv::mean(difference)[0], 1.0);

    cv::Mat at_300;
    cv::resize(rgb, at_300, cv::Size(2480, 3508), 0, 0, cv::INTER_AREA);
    EXPECT_EQ(only_page(jpeg_of(at_300, {})).size(), at_300.size());
}

// A page reads the same whatever pages came before it: a JPEG whose colour profile is the fifth
// the run has met is decoded as the first one of its kind is (the same size, the same grey), not
// left to another reader because the kept profiles are taken.
TEST(ImageFormats, AColourProfileReadsAlikeWhateverProfilesCameFirst) {
    ensure_gui_application();
    cv::Mat rgb = colour_page(203, 157, 3);
    cv::resize(rgb, rgb, cv::Size(7200, 160), 0, 0, cv::INTER_LINEAR); // fine enough to be decoded smaller
    std::vector<std::string> pages;
    for (QColorSpace::NamedColorSpace named :
         {QColorSpace::AdobeRgb, QColorSpace::DisplayP3, QColorSpace::ProPhotoRgb, QColorSpace::SRgbLinear,
          QColorSpace::SRgb}) {
        const std::string icc = QColorSpace(named).iccProfile().toStdString();
        pages.push_back(
            jpeg_of(rgb, {.markers = {{JPEG_APP0 + 2, std::string("ICC_PROFILE\0\x01\x01", 14) + icc}}}));
    }
    std::vector<cv::Mat> first_round;
    for (const std::string &bytes : pages) {
        first_round.push_back(only_page(bytes));
        EXPECT_EQ(first_round.back().size(), cv::Size(3600, 80));
    }
    for (std::size_t i = pages.size(); i-- > 0;) { // again, the other way round
        SCOPED_TRACE("profile " + std::to_string(i));
        const cv::Mat again = only_page(pages[i]);
        ASSERT_EQ(again.size(), first_round[i].size());
        EXPECT_EQ(cv::countNonZero(again != first_round[i]), 0);
    }
}

// A TIFF claiming more pages than any pile is refused with how many it has, before a page is read
// (each page of a TIFF is reached through the ones before it).
TEST(ImageFormats, ATiffOfMorePagesThanAnyPileIsRefused) {
    ensure_gui_application();
    TempDir dir;
    const std::vector<cv::Mat> pages(max_tiff_pages + 1, cv::Mat(1, 1, CV_8UC1, cv::Scalar(255)));
    const std::string tiff = fax_tiff(pages, dir.path() / "pile.tif");
    ASSERT_FALSE(tiff.empty());
    try {
        ScanPages scan(std::make_shared<const std::string>(tiff));
        ADD_FAILURE() << "a TIFF of " << pages.size() << " pages was opened";
    } catch (const Refused &refused) {
        EXPECT_NE(std::string(refused.what()).find("is a TIFF of 2001 pages, more than the 2000"),
                  std::string::npos)
            << refused.what();
    }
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
