// Filled sheets from the scan maker, through the distortions a scanner or a phone puts a page
// through: every clear mark and blank box is read as it is, and every unclear mark is read as its
// truth or flagged, never as the opposite.
#include "grading/grading.h"
#include "grading/recognise.h"
#include "scan_maker.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

namespace varitask::testing {
namespace {

const std::vector<MarkStyle> clear_styles{MarkStyle::full, MarkStyle::partial, MarkStyle::overflowing};

struct Sheet {
    SheetLayout layout;  ///< as the store keeps it
    SheetLayout printed; ///< as printed, with its lines and letters
    std::string series;
};

Sheet sheet_of(int variant) {
    SeriesStore store = SeriesStore::open(SeriesFixture::get().store());
    return {*store.sheet_layout(variant, 1), SeriesFixture::get().printed(variant), store.summary().id};
}

/// Reads a made scan and compares every box with its truth; returns the number of flagged boxes.
int expect_read_as_made(const Sheet &sheet, const FilledSheet &filled, const cv::Mat &scan, double dpi_hint,
                        int turn) {
    SeriesStore store = SeriesStore::open(SeriesFixture::get().store());
    ScanPage page;
    page.grey = scan;
    page.dpi = dpi_hint;
    SeriesStore::PageReading r = read_sheet(store, sheet.series, sheet.layout, page);
    EXPECT_EQ(r.variant, sheet.layout.variant);
    EXPECT_EQ(r.rotation, turn);
    int flagged = 0;
    EXPECT_EQ(r.boxes.size(), filled.truth.size());
    for (std::size_t i = 0; i < r.boxes.size() && i < filled.truth.size(); ++i) {
        const std::string truth = truth_of(filled.truth[i]);
        const std::string &state = r.boxes[i].state;
        flagged += state == "flagged";
        EXPECT_NE(truth.find(state), std::string::npos)
            << "box " << r.boxes[i].task << " " << r.boxes[i].option << ": " << style_name(filled.truth[i])
            << " read as " << state << " (darkness " << r.boxes[i].darkness << ")";
    }
    return flagged;
}

struct Case {
    const char *name;
    Distortion d;
};

class Distorted : public ::testing::TestWithParam<Case> {};

TEST_P(Distorted, ClearMarksAndBlanksReadExactly) {
    ensure_gui_application();
    const Case &c = GetParam();
    std::mt19937 random(7);
    for (int variant = 1; variant <= 2; ++variant) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        Sheet sheet = sheet_of(variant);
        FilledSheet filled = fill_sheet(sheet.layout, random, clear_styles);
        cv::Mat scan = make_scan(sheet.printed, filled.marks, c.d, random);
        EXPECT_EQ(expect_read_as_made(sheet, filled, scan, 0, c.d.turn), 0) << "no clear box is flagged";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, Distorted,
    ::testing::Values(Case{"clean150", {150}}, Case{"clean300", {300}},
                      Case{"rot3", {150, 3, 1, 0, 0, 0}}, Case{"rot_minus8", {200, -8, 1, 0, 0, 0}},
                      Case{"scale94_shift", {150, 1, 0.94, 4, -3, 0}}, Case{"scale106", {150, -1, 1.06, -2, 2, 0}},
                      Case{"upside_down", {150, 0.5, 1, 0, 0, 180}}, Case{"turned90", {150, -0.5, 1, 0, 0, 90}},
                      Case{"turned270", {300, 2, 0.97, 0, 0, 270}},
                      Case{"blur_noise_jpeg", {150, 1.5, 1.03, 1, 1, 0, 1.2, 0, 10, 60}},
                      Case{"uneven_light", {150, -3, 1, 0, 0, 0, 0.6, 0.35, 6, 80}},
                      Case{"hardest", {150, 8, 0.94, 3, -3, 180, 1.0, 0.3, 8, 50}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(UnclearMarks, AreReadAsTheirTruthOrFlaggedNeverTheOpposite) {
    ensure_gui_application();
    std::mt19937 random(11);
    const Distortion distortions[] = {{150}, {150, -3, 1.03, 2, 1, 0, 0.8, 0.2, 6, 70}, {300, 8, 0.96, 0, 0, 90}};
    for (const Distortion &d : distortions) {
        SCOPED_TRACE(d.name());
        Sheet sheet = sheet_of(3);
        FilledSheet filled = fill_sheet(sheet.layout, random, clear_styles, 0.7, 0.5);
        cv::Mat scan = make_scan(sheet.printed, filled.marks, d, random);
        expect_read_as_made(sheet, filled, scan, 0, d.turn);
    }
}

} // namespace
} // namespace varitask::testing
