// A series printed with answer sheets and kept in a store: every sheet's page in the PDF carries
// the QR code of its series, variant and page, and its boxes where the store's layout says.
#include "../grey_image.h"
#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "exports/pdf_export.h"
#include "platform/gui_app.h"
#include "store/series_store.h"
#include "tasks/block_reader.h"
#include "variants/press.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace varitask::testing {
namespace {

// The shell's "command -v" exits with 0 only when it finds the program, so the result is true
// exactly then. The name goes into the command as it stands, so pass a plain program name.
bool have_tool(const std::string &name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Sheets, ASeriesOfFortyWithSheetsReadsBackFromItsPagesAndItsStore) {
    if (!have_tool("pdftoppm"))
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    ensure_gui_application();
    TempDir dir;
    std::filesystem::path work = dir.path() / "work";
    std::filesystem::create_directories(work / "ImageF");

    PressRequest request;
    for (const char *name : {"kvadratnye.zbk", "sistemy.zbk", "lineinye.zbk"}) {
        ProjectBlock b;
        std::filesystem::path file = std::filesystem::path(VARITASK_DATA) / "blocks" / name;
        b.path = cp(file.string());
        // Ticks tasks 1 to 4 of each of the three blocks, 12 in all.
        for (int t = 0; t < 4; ++t)
            b.selected[static_cast<std::size_t>(t)] = true;
        request.blocks.push_back(b);
    }
    request.date = "21.12.2005";
    request.count = 40;
    // The same 17 is passed to series_id and StoreSink below.
    request.seed = 17;
    std::filesystem::path pdf = dir.path() / "series.pdf", file = dir.path() / "series.vtseries";
    PdfSheets sheets;
    sheets.on = true;
    sheets.series = series_id(request, 17);
    auto export_pdf = pdf_export(pdf, sheets);
    {
        StoreSink store(file, request, 17, false, true);
        PressOutcome outcome = press_series(request, work, {&store, export_pdf.get()});
        ASSERT_EQ(outcome.refusal, "");
        // The store gets the PDF's path and page layout only after the press has ended without a
        // refusal. Both are read back below.
        store.set_sheets(pdf, *sheets.pages);
    }

    // The block above has ended, so the writing sink is destroyed before the file is opened for
    // reading.
    SeriesStore store = SeriesStore::open(file);
    EXPECT_EQ(store.summary().variants, 40);
    EXPECT_EQ(store.summary().sheets, pdf.string());
    nlohmann::json layout = nlohmann::json::parse(store.sheets_json());
    ASSERT_EQ(layout["sheets"].size(), 40u);
    EXPECT_EQ(layout["series"], sheets.series);

    // PDF points are 1/72 inch, so one point is 150 / 72 = 2.08 pixels. The dpi must equal the -r
    // value given to pdftoppm.
    const double dpi = 150, px = dpi / 72;
    for (const auto &sheet : layout["sheets"]) {
        int variant = sheet["variant"], page = sheet["pdf_page"];
        SCOPED_TRACE("variant " + std::to_string(variant) + ", PDF page " + std::to_string(page));
        std::string prefix = (dir.path() / "page").string();
        // With -singlefile the output name has no page number, so each round overwrites the same
        // page.pgm.
        ASSERT_EQ(std::system(("pdftoppm -r 150 -gray -singlefile -f " + std::to_string(page) + " -l " +
                               std::to_string(page) + " '" + pdf.string() + "' '" + prefix + "'")
                                  .c_str()),
                  0);
        Grey g = read_pgm(prefix + ".pgm");
        // The view only points into g.pixels, so g must outlive it.
        ZXing::ImageView view(g.pixels.data(), g.width, g.height, ZXing::ImageFormat::Lum);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        ZXing::Result code = ZXing::ReadBarcode(view, hints);
        ASSERT_TRUE(code.isValid());
        EXPECT_EQ(code.text(), "VT:" + sheets.series + ":" + std::to_string(variant) + ":1");
        // The code stands where the layout says.
        auto qr = sheet["qr_pt"];
        ZXing::Position at = code.position();
        EXPECT_GT(at.topLeft().x, static_cast<double>(qr[0]) * px);
        EXPECT_LT(at.bottomRight().x, static_cast<double>(qr[2]) * px);
        // Every box's top edge is printed where the layout puts it (within 0.3 mm).
        const int reach = static_cast<int>(0.3 * dpi / 25.4 + 1);
        for (const auto &box : sheet["boxes"]) {
            double x0 = box["rect_pt"][0], y0 = box["rect_pt"][1], x1 = box["rect_pt"][2];
            bool found = false;
            // reach is 0.3 * 150 / 25.4 + 1 = 2.77, cut to 2, so five pixel rows are tried.
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                // For y0 = 100 the nearest row is 208, and rows 206 to 210 are searched.
                int y = static_cast<int>(y0 * px + 0.5) + dy, dark = 0, all = 0;
                // Two pixels are left out at each end, so the box's corners don't count. The loop
                // header counts the pixels in all.
                for (int x = static_cast<int>(x0 * px) + 2; x <= static_cast<int>(x1 * px) - 2; ++x, ++all)
                    dark += g.pixels[static_cast<std::size_t>(y * g.width + x)] < 140;
                // Eight tenths of the row must be dark, which allows for small gaps. Without all >
                // 0 a box too narrow to sample would pass, as 0 >= 0.
                found = all > 0 && dark >= all * 8 / 10;
            }
            EXPECT_TRUE(found) << "task " << box["task"] << " box " << box["option"];
        }
    }
}

} // namespace
} // namespace varitask::testing
