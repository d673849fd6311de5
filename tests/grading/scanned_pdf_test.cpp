// A scanner's PDF: a page that is one image reads as that image at its own resolution, turned as
// the page shows it; any other page is drawn as a whole, as it always was.
#include "grading/grading.h"
#include "scan_files.h"
#include "scan_maker.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <zlib.h>

#include <cstdio>

namespace varitask::testing {
namespace {

/// How the image lies in its page's file: the stored image, the matrix that draws it and the
/// page's own turn, such that the page shows `upright`.
enum class Lying { plain, upside_down, mirrored, half_turned, quarter_turned, page_turned };

/// How the image is coded in the file.
enum class Coding {
    grey_jpeg,
    colour_jpeg,
    grey_flate,
    colour_flate,
    grey_predicted,
    colour_predicted,
    bits_flate
};

/// The rows of samples (`channels` bytes a pixel) each led by a PNG filter byte, the filter
/// changing from row to row (none, left, above, their mean, the nearest of the three).
std::string png_rows(const std::string &samples, int width, int height, int channels) {
    return png_filtered_rows(reinterpret_cast<const std::uint8_t *>(samples.data()), height,
                             static_cast<std::size_t>(width * channels), channels,
                             [](int y) { return y % 5; });
}

std::string jpeg(const cv::Mat &image) {
    std::vector<uchar> bytes;
    EXPECT_TRUE(cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, 92}));
    return std::string(bytes.begin(), bytes.end());
}

std::string flate(const std::string &raw) {
    std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf size = static_cast<uLongf>(packed.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                        reinterpret_cast<const Bytef *>(raw.data()), static_cast<uLong>(raw.size()), 6),
              Z_OK);
    packed.resize(size);
    return packed;
}

/// The image's dictionary entries and stream for `stored` (grey) in the coding.
void code(const cv::Mat &stored, Coding coding, PdfPageParts &page) {
    const std::string size =
        "/Width " + std::to_string(stored.cols) + " /Height " + std::to_string(stored.rows);
    std::string raw;
    switch (coding) {
    case Coding::grey_jpeg:
        page.image = jpeg(stored);
        page.image_dict = size + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode";
        return;
    case Coding::colour_jpeg: {
        cv::Mat colour;
        cv::cvtColor(stored, colour, cv::COLOR_GRAY2BGR);
        page.image = jpeg(colour);
        page.image_dict = size + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode";
        return;
    }
    case Coding::grey_flate:
        for (int y = 0; y < stored.rows; ++y)
            raw.append(stored.ptr<char>(y), static_cast<std::size_t>(stored.cols));
        page.image = flate(raw);
        page.image_dict = size + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode";
        return;
    case Coding::colour_flate:
        for (int y = 0; y < stored.rows; ++y)
            for (int x = 0; x < stored.cols; ++x)
                raw.append(3, static_cast<char>(stored.at<uchar>(y, x)));
        page.image = flate(raw);
        page.image_dict = size + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
        return;
    case Coding::grey_predicted:
    case Coding::colour_predicted: {
        const int n = coding == Coding::grey_predicted ? 1 : 3;
        for (int y = 0; y < stored.rows; ++y)
            for (int x = 0; x < stored.cols; ++x)
                raw.append(static_cast<std::size_t>(n), static_cast<char>(stored.at<uchar>(y, x)));
        page.image = flate(png_rows(raw, stored.cols, stored.rows, n));
        page.image_dict = size + (n == 1 ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB") +
                          " /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors " +
                          std::to_string(n) + " /Columns " + std::to_string(stored.cols) + " >>";
        return;
    }
    case Coding::bits_flate:
        for (int y = 0; y < stored.rows; ++y) {
            std::string row(static_cast<std::size_t>(stored.cols + 7) / 8, '\0');
            for (int x = 0; x < stored.cols; ++x)
                if (stored.at<uchar>(y, x) >= 128)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            raw += row;
        }
        page.image = flate(raw);
        page.image_dict = size + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode";
        return;
    }
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

/// A page showing `upright` (grey) at `dpi` over the whole of it, stored and drawn as `lying`.
PdfPageParts page_showing(const cv::Mat &upright, double dpi, Lying lying, Coding coding) {
    const double w = upright.cols * 72.0 / dpi, h = upright.rows * 72.0 / dpi;
    const std::string W = number(w), H = number(h);
    PdfPageParts page;
    page.width_pt = w;
    page.height_pt = h;
    cv::Mat stored;
    std::string matrix;
    switch (lying) {
    case Lying::plain:
        stored = upright;
        matrix = W + " 0 0 " + H + " 0 0";
        break;
    case Lying::upside_down: // the rows stored bottom first, the matrix turning them over
        cv::flip(upright, stored, 0);
        matrix = W + " 0 0 -" + H + " 0 " + H;
        break;
    case Lying::mirrored:
        cv::flip(upright, stored, 1);
        matrix = "-" + W + " 0 0 " + H + " " + W + " 0";
        break;
    case Lying::half_turned:
        cv::rotate(upright, stored, cv::ROTATE_180);
        matrix = "-" + W + " 0 0 -" + H + " " + W + " " + H;
        break;
    case Lying::quarter_turned: // a landscape image turned onto the portrait page by the matrix
        cv::rotate(upright, stored, cv::ROTATE_90_COUNTERCLOCKWISE);
        matrix = "0 -" + H + " " + W + " 0 0 " + H;
        break;
    case Lying::page_turned: // a landscape page and image, the page turned a quarter clockwise
        cv::rotate(upright, stored, cv::ROTATE_90_COUNTERCLOCKWISE);
        page.width_pt = h;
        page.height_pt = w;
        page.page_extra = "/Rotate 90";
        matrix = H + " 0 0 " + W + " 0 0";
        break;
    }
    page.content = "q " + matrix + " cm /Im Do Q";
    code(stored, coding, page);
    return page;
}

/// The library's drawing of the only page at `dpi`, grey.
cv::Mat drawn(const std::string &pdf, double dpi) {
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    poppler::image img = renderer.render_page(page.get(), dpi, dpi);
    return cv::Mat(img.height(), img.width(), CV_8UC1, const_cast<char *>(img.const_data()),
                   static_cast<std::size_t>(img.bytes_per_row()))
        .clone();
}

ScanPage only_page(const std::string &pdf) {
    const ScanPages pages(std::make_shared<const std::string>(pdf));
    EXPECT_EQ(pages.count(), 1);
    return pages.page(0);
}

double mean_difference(const cv::Mat &a, const cv::Mat &b) {
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return cv::mean(difference)[0];
}

/// A page of blocks of grey that is like itself under no turn or flip, its sides not multiples of
/// a JPEG block.
cv::Mat blocks(int width, int height) {
    cv::Mat page(height, width, CV_8UC1);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grey(0, 255);
    for (int y = 0; y < height; y += 12)
        for (int x = 0; x < width; x += 12)
            page(cv::Rect(x, y, std::min(12, width - x), std::min(12, height - y))).setTo(grey(random));
    return page;
}

// Each coding of the image, stored and drawn in each way a scanner or a program turns it: the page
// is the image at its own resolution, shown as the page's drawing shows it.
TEST(ScannedPdf, APageThatIsOneImageReadsAsThatImageTurnedAsShown) {
    const cv::Mat upright = blocks(221, 311);
    const double dpi = 300;
    const std::pair<Lying, const char *> lyings[] = {
        {Lying::plain, "plain"},
        {Lying::upside_down, "rows stored upside down"},
        {Lying::mirrored, "mirrored"},
        {Lying::half_turned, "turned by its matrix half round"},
        {Lying::quarter_turned, "turned by its matrix a quarter"},
        {Lying::page_turned, "the page turned a quarter"},
    };
    const std::pair<Coding, const char *> codings[] = {
        {Coding::grey_jpeg, "grey JPEG"},
        {Coding::colour_jpeg, "colour JPEG"},
        {Coding::grey_flate, "grey samples"},
        {Coding::colour_flate, "colour samples"},
        {Coding::grey_predicted, "grey samples, PNG rows"},
        {Coding::colour_predicted, "colour samples, PNG rows"},
        {Coding::bits_flate, "1-bit samples"},
    };
    cv::Mat flipped;
    cv::flip(upright, flipped, 0);
    ASSERT_GT(mean_difference(upright, flipped), 60) << "a wrong turn shows";
    cv::Mat black_and_white;
    cv::threshold(upright, black_and_white, 127, 255, cv::THRESH_BINARY);
    for (const auto &[coding, coding_name] : codings)
        for (const auto &[lying, lying_name] : lyings) {
            SCOPED_TRACE(std::string(coding_name) + ", " + lying_name);
            const std::string pdf = pdf_of_pages({page_showing(upright, dpi, lying, coding)});
            const ScanPage page = only_page(pdf);
            ASSERT_TRUE(page.error.empty()) << page.error;
            EXPECT_NEAR(page.dpi, dpi, 0.01);
            ASSERT_EQ(page.grey.size(), upright.size());
            const bool lossy = coding == Coding::grey_jpeg || coding == Coding::colour_jpeg;
            const cv::Mat &expected = coding == Coding::bits_flate ? black_and_white : upright;
            if (lossy)
                EXPECT_LT(mean_difference(page.grey, expected), 3);
            else
                EXPECT_EQ(cv::countNonZero(page.grey != expected), 0);
            // And as the library draws the page at the image's resolution: the same but for the
            // edges of the blocks, which its drawing shifts by a part of a pixel (~7 levels on the
            // mean); a turn or a flip would be ~85.
            const cv::Mat shown = drawn(pdf, dpi);
            ASSERT_EQ(shown.size(), page.grey.size());
            EXPECT_LT(mean_difference(page.grey, shown), 15);
        }
}

// A page that shows more than its image, or an image the decoders here do not take as it is,
// is drawn whole at the rendering's resolution; invisible text over the image (a scanner's
// recognised text) draws nothing and leaves the page its image.
TEST(ScannedPdf, APageThatIsMoreThanOneImageIsDrawnWhole) {
    const cv::Mat upright = blocks(221, 311);
    const PdfPageParts plain = page_showing(upright, 300, Lying::plain, Coding::grey_jpeg);
    auto with = [&](const std::function<void(PdfPageParts &)> &change) {
        PdfPageParts page = plain;
        change(page);
        return page;
    };
    cv::Mat small;
    cv::resize(upright, small, cv::Size(), 0.4, 0.4, cv::INTER_AREA);
    std::string broken = plain.image;
    broken.resize(broken.size() / 2);
    struct Case {
        const char *name;
        PdfPageParts page;
        bool as_image;
    } cases[] = {
        {"text over the image",
         with([](PdfPageParts &p) { p.content += " BT /F1 12 Tf 5 5 Td (Ivanov) Tj ET"; }), false},
        {"invisible text over the image",
         with([](PdfPageParts &p) { p.content += " BT 3 Tr /F1 12 Tf 5 5 Td (Ivanov) Tj ET"; }), true},
        {"a line over the image", with([](PdfPageParts &p) { p.content += " 0 0 m 20 20 l S"; }), false},
        {"a white speck over the image", with([](PdfPageParts &p) { p.content += " 1 g 0 0 1 1 re f"; }),
         false},
        {"the image drawn twice", with([](PdfPageParts &p) { p.content += " " + p.content; }), false},
        {"the image short of the page's edge", with([](PdfPageParts &p) {
             p.width_pt += 10;
             p.height_pt += 10;
         }),
         false},
        {"the image under a smaller clip",
         with([](PdfPageParts &p) { p.content = "0 0 20 20 re W n " + p.content; }), false},
        {"the image under a clip of the page", with([&](PdfPageParts &p) {
             p.content = "0 0 " + number(p.width_pt) + " " + number(p.height_pt) + " re W n " + p.content;
         }),
         true},
        {"the image drawn at no size", with([](PdfPageParts &p) { p.content = "q 0 0 0 0 0 0 cm /Im Do Q"; }),
         false},
        {"an image mask (drawn in the fill colour)", with([&](PdfPageParts &p) {
             p = page_showing(upright, 300, Lying::plain, Coding::bits_flate);
             p.image_dict.replace(p.image_dict.find("/ColorSpace /DeviceGray"), 23, "/ImageMask true");
         }),
         false},
        {"a decode array", with([](PdfPageParts &p) { p.image_dict += " /Decode [1 0]"; }), false},
        {"half transparent", with([](PdfPageParts &p) {
             p.resources = "/ExtGState << /Half << /ca 0.5 >> >>";
             p.content = "/Half gs " + p.content;
         }),
         false},
        {"a coarse image (120 dpi)", page_showing(small, 120, Lying::plain, Coding::grey_jpeg), false},
        {"a tiny page of a large image (3000 dpi)",
         page_showing(upright, 3000, Lying::plain, Coding::grey_jpeg), false},
        {"a JPEG cut short", with([&](PdfPageParts &p) { p.image = broken; }), false},
        {"deflated samples cut short", with([&](PdfPageParts &p) {
             p = page_showing(upright, 300, Lying::plain, Coding::grey_predicted);
             p.image.resize(p.image.size() * 2 / 3);
         }),
         false},
        {"deflated samples with a TIFF predictor (the library's filters)", with([&](PdfPageParts &p) {
             p = page_showing(upright, 300, Lying::plain, Coding::grey_flate);
             p.image_dict +=
                 " /DecodeParms << /Predictor 2 /Colors 1 /Columns " + std::to_string(upright.cols) + " >>";
         }),
         true},
        {"a stretched image", with([](PdfPageParts &p) {
             p.height_pt *= 1.1;
             p.content = "q " + number(p.width_pt) + " 0 0 " + number(p.height_pt) + " 0 0 cm /Im Do Q";
         }),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScanPage page = only_page(pdf_of_pages({c.page}));
        if (c.as_image) {
            EXPECT_NEAR(page.dpi, 300, 0.01);
            EXPECT_EQ(page.grey.size(), upright.size());
        } else if (page.error.empty()) {
            EXPECT_EQ(page.dpi, pdf_render_dpi);
        }
    }
}

// A class's PDF of scans, colour and grey, turned every way a scanner turns a page: every sheet
// reads as the same sheet with the same marks as when the whole page is drawn.
TEST(ScannedPdf, SheetsReadTheSameAsTheDrawnPages) {
    ensure_gui_application();
    TempDir dir;
    const std::filesystem::path file = SeriesFixture::get().copy_to(dir.path());
    std::mt19937 random(17);
    std::vector<PdfPageParts> pages, drawn_pages;
    const std::pair<Lying, Coding> forms[] = {
        {Lying::plain, Coding::colour_jpeg},       {Lying::upside_down, Coding::grey_jpeg},
        {Lying::page_turned, Coding::colour_jpeg}, {Lying::quarter_turned, Coding::grey_flate},
        {Lying::half_turned, Coding::bits_flate},
    };
    int variant = 1;
    for (const auto &[lying, coding] : forms) {
        const SheetLayout layout = *SeriesStore::open(file).sheet_layout(variant, 1);
        const FilledSheet filled = fill_sheet(layout, random, {MarkStyle::full, MarkStyle::partial});
        const cv::Mat grey = make_scan(SeriesFixture::get().printed(variant), filled.marks, {300}, random);
        pages.push_back(page_showing(grey, 300, lying, coding));
        // The same page with a white speck drawn over it: drawn whole by the library.
        drawn_pages.push_back(pages.back());
        drawn_pages.back().content += " 1 g 0 0 0.5 0.5 re f";
        variant = variant % 6 + 1;
    }
    auto grade = [&](const std::string &name, const std::string &pdf) {
        TempDir own;
        SeriesStore store = SeriesStore::open(SeriesFixture::get().copy_to(own.path()));
        std::vector<PageOutcome> outcomes;
        grade_scans(store, {own.write(name, pdf)}, [&](const PageOutcome &o) { outcomes.push_back(o); });
        return outcomes;
    };
    const std::vector<PageOutcome> read = grade("class.pdf", pdf_of_pages(pages)),
                                   drawn_read = grade("class.pdf", pdf_of_pages(drawn_pages));
    ASSERT_EQ(read.size(), std::size(forms));
    ASSERT_EQ(drawn_read.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        ASSERT_TRUE(read[i].grade) << read[i].refusal;
        ASSERT_TRUE(drawn_read[i].grade) << drawn_read[i].refusal;
        EXPECT_EQ(read[i].grade->variant, drawn_read[i].grade->variant);
        EXPECT_EQ(read[i].grade->pupil, drawn_read[i].grade->pupil);
        EXPECT_EQ(read[i].grade->score, drawn_read[i].grade->score);
        EXPECT_EQ(read[i].grade->needs_review(), drawn_read[i].grade->needs_review());
        EXPECT_FALSE(read[i].grade->needs_review());
    }
}

} // namespace
} // namespace varitask::testing
