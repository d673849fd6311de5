// The answer sheet of a variant: its layout, and the page as a scanner sees it (poppler at 300 dpi):
// every box's outline where the layout says, and a QR code that reads back.
#include "../grey_image.h"
#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/refused.h"
#include "exports/answer_sheet.h"
#include "platform/gui_app.h"
#include "tasks/block_reader.h"
#include "tools.h"
#include "variants/build_variant.h"

#include <QPainter>
#include <QPdfWriter>

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace varitask {
namespace {

/// The variants of every built task of a shipped block (fixed seed).
Variant variant_of(const std::string &block, int number, bool no_options = false) {
    PressRequest r;
    ProjectBlock b;
    std::filesystem::path file = std::filesystem::path(VARITASK_DATA) / "blocks" / block;
    b.path = cp(file.string());
    // The block's own header says how many tasks to select, so the helper follows the block file
    // when tasks are added to it.
    int count = static_cast<int>(read_block_header(file).count);
    for (int t = 0; t < count; ++t)
        b.selected[static_cast<std::size_t>(t)] = true;
    // The block is copied into the request here, so its path and selection must be complete before
    // this line.
    r.blocks = {b};
    r.no_options = no_options;
    r.date = "21.12.2005";
    return build_variant(r, 77, number, "/tmp");
}

/// The sheet alone on an A4 page of a PDF, coordinates in points.
void write_sheet_pdf(const SheetLayout &layout, const std::filesystem::path &file) {
    QPdfWriter pdf(QString::fromStdString(file.string()));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the painter's origin is the corner of the paper, and at 72 dots an inch one
    // painter unit is one point. Layout coordinates can then be compared with the rendered page
    // without an offset or a scale.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    // Declared after the writer, the painter is destroyed first. That ends the painting and
    // completes the PDF before the caller hands the file to pdftoppm.
    QPainter painter(&pdf);
    draw_answer_sheet(painter, layout);
}

TEST(AnswerSheet, EveryTaskHasItsBoxesAndTheKeyNamesThem) {
    Variant v = variant_of("kvadratnye.zbk", 3);
    SheetLayout s = answer_sheet_layout(v, "ABCD2345");
    EXPECT_EQ(s.qr_payload, "VT:ABCD2345:3:1");
    EXPECT_EQ(s.pupil_boxes.size(), 20u);
    bool ordered = false;
    for (const VariantTask &t : v.tasks) {
        if (!t.written)
            continue;
        SCOPED_TRACE("task " + std::to_string(t.number));
        std::set<std::string> options;
        for (const SheetBox &b : s.boxes)
            if (b.task == t.number)
                options.insert(b.option);
        if (t.option_mode == OptionMode::none) {
            EXPECT_EQ(options, (std::set<std::string>{"верно", "неверно"}));
        } else if (t.keyed_in_order) {
            ordered = true;
            EXPECT_EQ(options.size(), 2 * t.options.size()) << "one row per position of the key";
            EXPECT_EQ(s.key.at(t.number).size(), 2u);
            EXPECT_EQ(s.key.at(t.number)[0].substr(0, 2), "1:");
        } else {
            EXPECT_EQ(options.size(), t.options.size());
        }
        for (const std::string &k : s.key.at(t.number))
            EXPECT_EQ(options.count(k), 1u) << k;
    }
    EXPECT_TRUE(ordered) << "the block asks for roots in a fixed order";
    for (const SheetBox &b : s.boxes) {
        EXPECT_GE(b.rect.width(), 4 * 72 / 25.4) << "a box is at least 4 mm";
        EXPECT_LE(b.rect.y1, s.corner_marks[2].y0) << "inside the frame";
    }
}

TEST(AnswerSheet, ThePrintedPageShowsTheLayoutAndItsCodeReadsBack) {
    for (const char *tool : {"pdftoppm"})
        if (!testing::have_tool(tool))
            GTEST_SKIP() << tool << " (poppler-utils) is not installed";
    // Must come before the layout and the painting, since Qt needs its GUI application object
    // before fonts are used.
    ensure_gui_application();
    testing::TempDir dir;
    struct Case {
        const char *block;
        bool no_options;
    } cases[] = {{"kvadratnye.zbk", false}, {"sistemy.zbk", false}, {"lineinye.zbk", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        Variant v = variant_of(c.block, 12, c.no_options);
        SheetLayout s = answer_sheet_layout(v, "K7M2PQ9X");
        std::filesystem::path pdf = dir.path() / "sheet.pdf";
        write_sheet_pdf(s, pdf);
        std::string prefix = (dir.path() / "page").string();
        // The exit status has to be checked because the cases share one file name: after a failed
        // run, the page of the previous case would be read. The -singlefile option keeps a page
        // number out of the name, so the result is the prefix plus ".pgm".
        ASSERT_EQ(
            std::system(
                ("pdftoppm -r 300 -gray -singlefile " + testing::quoted(pdf) + " '" + prefix + "'").c_str()),
            0);
        testing::Grey page = testing::read_pgm(prefix + ".pgm");
        const double px = 300.0 / 72; // pixels a point
        ASSERT_NEAR(page.width, s.width_pt * px, 2);

        // Every outline within 0.3 mm of where the layout puts it: a dark line along each edge.
        const int reach = static_cast<int>(0.3 * 300 / 25.4);
        // Looks for one pixel row that is at least nine tenths dark, up to 3 pixels above or below
        // the expected place (0.3 mm is 3.5 pixels, cut to 3). Three pixels are left off at each
        // end to keep clear of the crossing edges. An empty span must not count, as 0 >= 0 would
        // pass.
        auto dark_row = [&](double y_pt, double x0_pt, double x1_pt) {
            int y = static_cast<int>(y_pt * px + 0.5);
            for (int dy = -reach; dy <= reach; ++dy) {
                int dark = 0, all = 0;
                for (int x = static_cast<int>(x0_pt * px) + 3; x <= static_cast<int>(x1_pt * px) - 3;
                     ++x, ++all)
                    dark += page.at(x, y + dy) < 128;
                if (all > 0 && dark >= all * 9 / 10)
                    return true;
            }
            return false;
        };
        // The same search turned by a quarter: x moves within the reach and y runs along the edge.
        auto dark_column = [&](double x_pt, double y0_pt, double y1_pt) {
            int x = static_cast<int>(x_pt * px + 0.5);
            for (int dx = -reach; dx <= reach; ++dx) {
                int dark = 0, all = 0;
                for (int y = static_cast<int>(y0_pt * px) + 3; y <= static_cast<int>(y1_pt * px) - 3;
                     ++y, ++all)
                    dark += page.at(x + dx, y) < 128;
                if (all > 0 && dark >= all * 9 / 10)
                    return true;
            }
            return false;
        };
        std::vector<RectPt> outlines;
        for (const SheetBox &b : s.boxes)
            outlines.push_back(b.rect);
        for (const PupilBox &b : s.pupil_boxes)
            outlines.push_back(b.rect);
        for (const RectPt &r : outlines) {
            EXPECT_TRUE(dark_row(r.y0, r.x0, r.x1) && dark_row(r.y1, r.x0, r.x1) &&
                        dark_column(r.x0, r.y0, r.y1) && dark_column(r.x1, r.y0, r.y1))
                << "a box at (" << r.x0 << ", " << r.y0 << ") pt is not printed there";
            // Inside, only its light letter: nothing reads as a mark.
            int darkest = 255;
            // Starts 4 pixels in, one more than the reach allowed for the outline, so a slightly
            // shifted edge is not taken for a mark inside the box.
            for (int y = static_cast<int>(r.y0 * px) + 4; y < static_cast<int>(r.y1 * px) - 4; ++y)
                for (int x = static_cast<int>(r.x0 * px) + 4; x < static_cast<int>(r.x1 * px) - 4; ++x)
                    darkest = std::min<int>(darkest, page.at(x, y));
            EXPECT_GT(darkest, 128) << "the inside of a box at (" << r.x0 << ", " << r.y0 << ") pt";
        }
        for (const RectPt &m : s.corner_marks) {
            // Samples lie one point, about 4 pixels, inside two opposite corners, clear of the
            // blurred rim.
            EXPECT_LT(page.at(static_cast<int>((m.x0 + 1) * px), static_cast<int>((m.y0 + 1) * px)), 64);
            EXPECT_LT(page.at(static_cast<int>((m.x1 - 1) * px), static_cast<int>((m.y1 - 1) * px)), 64);
        }
        const RectPt &tl = s.corner_marks[0];
        EXPECT_GT(
            page.at(static_cast<int>((tl.x0 + tl.x1) / 2 * px), static_cast<int>((tl.y0 + tl.y1) / 2 * px)),
            192)
            << "the top-left mark has a white centre";

        // The view only points at the pixels of the page, which must outlive it. It expects one
        // grey byte a pixel and rows without padding.
        ZXing::ImageView view(page.pixels.data(), page.width, page.height, ZXing::ImageFormat::Lum);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        ZXing::Result code = ZXing::ReadBarcode(view, hints);
        ASSERT_TRUE(code.isValid());
        EXPECT_EQ(code.text(), "VT:K7M2PQ9X:12:1");
        // Modules of at least 0.7 mm, the symbol with its quiet zone about 26 mm.
        double module_mm =
            s.qr.width() / (static_cast<double>(qr_modules(s.qr_payload).size()) + 8) * 25.4 / 72;
        // The 8 added above is the quiet zone, four modules on each side. At 26 mm a symbol of 29
        // modules just fits the limit, 26 / 37 = 0.703 mm, while one of 33 would give 26 / 41 =
        // 0.634 mm. A longer payload that needs a larger symbol therefore fails here.
        EXPECT_GE(module_mm, 0.7);
        EXPECT_NEAR(s.qr.width() * 25.4 / 72, 26, 0.5);
    }
}

} // namespace
} // namespace varitask
