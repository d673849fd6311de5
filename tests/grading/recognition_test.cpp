// Filled sheets from the scan maker, through the distortions a scanner or a phone puts a page
// through: every clear mark and blank box is read as it is, and every unclear mark is read as its
// truth or flagged, never as the opposite.
#include "grading/grading.h"
#include "grading/recognise.h"
#include "scan_maker.h"
#include "series_fixture.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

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
    ::testing::Values(
        Case{"clean150", {150}}, Case{"clean300", {300}}, Case{"rot3", {150, 3, 1, 0, 0, 0}},
        Case{"rot_minus8", {200, -8, 1, 0, 0, 0}}, Case{"scale94_shift", {150, 1, 0.94, 4, -3, 0}},
        Case{"scale106", {150, -1, 1.06, -2, 2, 0}}, Case{"upside_down", {150, 0.5, 1, 0, 0, 180}},
        Case{"turned90", {150, -0.5, 1, 0, 0, 90}}, Case{"turned270", {300, 2, 0.97, 0, 0, 270}},
        Case{"blur_noise_jpeg", {150, 1.5, 1.03, 1, 1, 0, 1.2, 0, 10, 60}},
        Case{"uneven_light", {150, -3, 1, 0, 0, 0, 0.6, 0.35, 6, 80}},
        Case{"hardest", {150, 8, 0.94, 3, -3, 180, 1.0, 0.3, 8, 50}},
        Case{"fax200", {200, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        Case{"fax200_upside_down_dusty", {200, -1.5, 1, 0, 0, 180, 0, 0, 0, 0, 0.004, true}},
        Case{"salt_and_pepper300", {300, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0.02}},
        Case{"noisy_jpeg300", {300, -2, 1, 0, 0, 180, 0.8, 0, 14, 55, 0.005}},
        Case{"lid_left_open", {200, 0.5, 1, 0, 0, 0, 0, 0, 0, 0, 0, false, 12}},
        Case{"phone_dark_desk", {160, 4, 1, 0, 0, 0, 0.8, 0.3, 6, 80, 0, false, 40}},
        Case{"phone_dark_desk_keystone10", {160, -3, 1, 0, 0, 90, 0.8, 0.25, 6, 80, 0, false, 35, 10}},
        Case{"phone_dark_desk_keystone15", {170, 2, 1, 0, 0, 180, 0.8, 0.25, 6, 80, 0, false, 50, 15}},
        Case{"phone_light_desk_keystone15", {170, -5, 1, 0, 0, 0, 0.8, 0.3, 6, 75, 0, false, 190, 15}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A pupil who fills with a pencil fills every box at one pressure, the paper's tooth showing
// through: each fill is a tick and each box left alone blank, from a soft pencil to the lightest.
TEST(PencilPupils, EveryFillIsATickAtAnyPressure) {
    ensure_gui_application();
    const int pressures[] = {120, 150, 175, 195};
    Distortion flatbed{300, -1.5, 1, 1, 1, 0, 0.6, 0.1, 5, 80};
    Distortion dusty{300, 1, 1, 0, 0, 180};
    dusty.salt = 0.01;
    const Distortion routes[] = {{150}, flatbed, dusty};
    std::mt19937 random(23);
    for (const Distortion &d : routes)
        for (int grey : pressures) {
            SCOPED_TRACE("pencil grey " + std::to_string(grey) + ", " + d.name());
            Sheet sheet = sheet_of(5);
            FilledSheet filled = fill_sheet(sheet.layout, random, clear_styles, 0.7, 0, {}, grey);
            cv::Mat scan = make_scan(sheet.printed, filled.marks, d, random);
            EXPECT_EQ(expect_read_as_made(sheet, filled, scan, 0, d.turn), 0) << "no pencil fill is flagged";
        }
}

TEST(UnclearMarks, AreReadAsTheirTruthOrFlaggedNeverTheOpposite) {
    ensure_gui_application();
    std::mt19937 random(11);
    const Distortion distortions[] = {
        {150}, {150, -3, 1.03, 2, 1, 0, 0.8, 0.2, 6, 70}, {300, 8, 0.96, 0, 0, 90}};
    for (const Distortion &d : distortions) {
        SCOPED_TRACE(d.name());
        Sheet sheet = sheet_of(3);
        FilledSheet filled = fill_sheet(sheet.layout, random, clear_styles, 0.7, 0.5);
        cv::Mat scan = make_scan(sheet.printed, filled.marks, d, random);
        expect_read_as_made(sheet, filled, scan, 0, d.turn);
    }
}

/// The boxes of the first task with one letter for its key and three boxes or more.
std::vector<std::size_t> single_answer_row(const SheetLayout &s) {
    for (const auto &[task, key] : s.key) {
        if (key.size() != 1 || key[0].size() != 1)
            continue;
        std::vector<std::size_t> row;
        for (std::size_t i = 0; i < s.boxes.size(); ++i)
            if (s.boxes[i].task == task)
                row.push_back(i);
        if (row.size() >= 3)
            return row;
    }
    return {};
}

// A row's own marks decide what an unclear box in it is, where they leave no doubt: each case
// marks the first boxes of one row of a sheet otherwise filled with clear marks, measures the
// scan and decides its boxes, the row asking one answer or two.
TEST(UnclearMarks, AreDecidedByTheirRowOnlyWhereItLeavesNoDoubt) {
    ensure_gui_application();
    struct Drawn {
        MarkStyle style;
        int grey = -1;
        double width = 0;
    };
    const Drawn full{MarkStyle::full}, light{MarkStyle::light, 170}, trace{MarkStyle::erased, 222},
        cross{MarkStyle::crossed, 40, 1.5}, crossed_out{MarkStyle::cancelled, 120},
        pencil150{MarkStyle::pencil, 150}, pencil195{MarkStyle::pencil, 195},
        pencil_tick{MarkStyle::tick, 160}, pencil_scribble{MarkStyle::scribble, 170}, dot{MarkStyle::dot},
        pen_tick{MarkStyle::tick, 40};
    struct Case {
        const char *name;
        int answers; ///< what the row asks
        std::vector<Drawn> marks;
        std::vector<std::string> read; ///< the states of the row's first boxes; the others are blank
        int pupil = -1; ///< the grey of the pencil the rest of the sheet is filled with; -1 pen
    } cases[] = {
        {"a light fill alone is the answer", 1, {light}, {"ticked"}},
        {"a light fill beside a firm tick is for the teacher", 1, {light, full}, {"flagged", "ticked"}},
        {"a light fill as the second of two answers", 2, {full, light}, {"ticked", "ticked"}},
        {"a faint trace alone is what an eraser leaves", 1, {trace}, {"blank"}},
        {"a light fill beside a faint trace: the fill is the answer, the trace erased",
         1,
         {light, trace},
         {"ticked", "blank"}},
        {"a cross on a clean box is the answer", 1, {cross}, {"ticked"}},
        {"a cross beside a clear tick stays unclear", 1, {full, cross}, {"ticked", "flagged"}},
        {"two like crosses where one answer is asked are a double mark",
         1,
         {cross, cross},
         {"ticked", "ticked"}},
        {"a fill crossed out beside the new answer is blank", 1, {crossed_out, full}, {"blank", "ticked"}},
        {"a fill crossed out alone stays unclear", 1, {crossed_out}, {"flagged"}},
        {"a fill crossed out beside a tick mark: the tick is the answer",
         1,
         {crossed_out, pen_tick},
         {"blank", "ticked"}},
        {"a pencil fill of grey 195 on a pen sheet is a tick", 1, {pencil195}, {"ticked"}},
        {"two like pencil fills are a double mark", 1, {pencil150, pencil150}, {"ticked", "ticked"}, 150},
        {"two like light pencil fills are a double mark",
         1,
         {pencil195, pencil195},
         {"ticked", "ticked"},
         195},
        {"a faint trace beside a light pupil's tick is unsure",
         1,
         {pencil195, trace},
         {"ticked", "flagged"},
         195},
        {"a light pencil tick mark alone is the answer", 1, {pencil_tick}, {"ticked"}, 160},
        {"a light pencil scribble alone is the answer", 1, {pencil_scribble}, {"ticked"}, 170},
        {"a dot alone is unsure", 1, {dot}, {"flagged"}},
    };
    const Distortion distortions[] = {{150}, {150, -3, 1.03, 2, 1, 0, 0.8, 0.2, 6, 70}};
    Sheet sheet = sheet_of(4);
    const std::vector<std::size_t> row = single_answer_row(sheet.layout);
    ASSERT_FALSE(row.empty()) << "the sheet has a single-answer task";
    std::mt19937 random(5);
    for (const Distortion &d : distortions) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + d.name());
            FilledSheet filled = fill_sheet(sheet.layout, random, clear_styles, 0.7, 0, {}, c.pupil);
            std::erase_if(filled.marks, [&](const Mark &m) {
                return std::any_of(row.begin(), row.end(), [&](std::size_t i) {
                    return m.box.x0 == sheet.layout.boxes[i].rect.x0 &&
                           m.box.y0 == sheet.layout.boxes[i].rect.y0;
                });
            });
            for (std::size_t k = 0; k < c.marks.size(); ++k)
                filled.marks.push_back(
                    {sheet.layout.boxes[row[k]].rect, c.marks[k].style, c.marks[k].grey, c.marks[k].width});
            cv::Mat scan = make_scan(sheet.printed, filled.marks, d, random);
            SheetFrame frame = locate_sheet(scan, 0, sheet.layout);
            std::vector<BoxMeasure> measures;
            std::vector<BoxRow> rows;
            for (std::size_t i = 0; i < sheet.layout.boxes.size(); ++i) {
                const SheetBox &b = sheet.layout.boxes[i];
                measures.push_back(
                    measure_box(scan, frame, b.rect, b.option != "верно" && b.option != "неверно"));
                const bool in_row = std::find(row.begin(), row.end(), i) != row.end();
                rows.push_back({b.task, in_row ? c.answers : 1});
            }
            for (const PupilBox &b : sheet.layout.pupil_boxes) {
                measures.push_back(measure_box(scan, frame, b.rect, true));
                rows.push_back({-1 - b.column, 1});
            }
            std::vector<BoxState> states = decide_boxes(measures, rows);
            for (std::size_t k = 0; k < row.size(); ++k)
                EXPECT_EQ(state_name(states[row[k]]), k < c.read.size() ? c.read[k] : "blank")
                    << "box " << sheet.layout.boxes[row[k]].option << " (darkness "
                    << measures[row[k]].darkness << " cover " << measures[row[k]].cover << " ink "
                    << measures[row[k]].ink << " grain " << measures[row[k]].grain << ")";
        }
    }
}

// Marks drawn here pixel by pixel, where the scan maker's styles do not reach: a light pencil's
// grain (graphite on the paper's tooth, holes between), a smear as light on average, and a pen
// fill crossed out with the same pen (the cross no darker than the fill, its arms out of the
// corners), against an overflowing fill. Box A of a one-answer row of a pen sheet, 300 dpi.
TEST(HandDrawnMarks, GrainIsAPencilFillASmearIsNotAndACrossShowsByItsArms) {
    ensure_gui_application();
    enum class Drawn {
        grain,
        smear,
        crossed_same_pen,
        crossed_close,
        overflowing,
        faint_tick,
        pencil_cross,
        half_fill,
        dot,
        stray,
        small_tick,
        spilled,
        crossed_spilled
    };
    struct Case {
        const char *name;
        Drawn drawn;
        bool tick_beside;              ///< box B gets a firm pen fill
        std::vector<std::string> read; ///< boxes A and B
    } cases[] = {
        {"a light pencil's grain over the box is the answer", Drawn::grain, false, {"ticked", "blank"}},
        {"a smear as light, alone, is what an eraser leaves", Drawn::smear, false, {"blank", "blank"}},
        {"a pen fill crossed out with the same pen, beside the new answer",
         Drawn::crossed_same_pen,
         true,
         {"blank", "ticked"}},
        {"a pen fill crossed out with the same pen, alone, is for the teacher",
         Drawn::crossed_same_pen,
         false,
         {"flagged", "blank"}},
        {"a pen fill crossed out with arms that barely leave its corners is no tick",
         Drawn::crossed_close,
         false,
         {"flagged", "blank"}},
        {"a faint pencil tick mark, hardly above the paper, alone, is for the teacher",
         Drawn::faint_tick,
         false,
         {"flagged", "blank"}},
        {"a fill spilling over the box's right edge is a fill",
         Drawn::overflowing,
         false,
         {"ticked", "blank"}},
        {"a pen fill crossed out with arms just past all four corners, beside the new answer",
         Drawn::crossed_close,
         true,
         {"blank", "ticked"}},
        {"a pencil X of grey strokes, alone, is the answer", Drawn::pencil_cross, false, {"ticked", "blank"}},
        {"a pen fill of the box's upper part, alone, is the answer",
         Drawn::half_fill,
         false,
         {"ticked", "blank"}},
        {"a pen fill of part of the box beside a fill, far lighter on the whole, is for the teacher",
         Drawn::half_fill,
         true,
         {"flagged", "ticked"}},
        {"a dot beside the answer is a slip of the hand", Drawn::dot, true, {"blank", "ticked"}},
        {"a dot alone is for the teacher", Drawn::dot, false, {"flagged", "blank"}},
        {"a short stray line beside the answer is a slip of the hand",
         Drawn::stray,
         true,
         {"blank", "ticked"}},
        {"a pen fill spilling over all its sides, alone, is a fill",
         Drawn::spilled,
         false,
         {"ticked", "blank"}},
        {"a fill spilling over all its sides beside another is no sure double mark: it may be one crossed "
         "out",
         Drawn::crossed_spilled,
         true,
         {"flagged", "ticked"}},
        {"a ✓ half the box beside the answer is a second mark, for the teacher",
         Drawn::small_tick,
         true,
         {"flagged", "ticked"}},
    };
    Sheet sheet = sheet_of(4);
    const std::vector<std::size_t> row = single_answer_row(sheet.layout);
    ASSERT_GE(row.size(), 2u);
    const Distortion d{300};
    const double px = d.dpi / 72;
    std::mt19937 random(11);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FilledSheet filled = fill_sheet(sheet.layout, random, clear_styles, 0.7, 0, {}, -1);
        std::erase_if(filled.marks, [&](const Mark &m) {
            return std::any_of(row.begin(), row.end(), [&](std::size_t i) {
                return m.box.x0 == sheet.layout.boxes[i].rect.x0 && m.box.y0 == sheet.layout.boxes[i].rect.y0;
            });
        });
        if (c.tick_beside)
            filled.marks.push_back({sheet.layout.boxes[row[1]].rect, MarkStyle::full});
        cv::Mat scan = make_scan(sheet.printed, filled.marks, d, random);
        const RectPt &a = sheet.layout.boxes[row[0]].rect;
        const cv::Rect box(cv::Point(static_cast<int>(a.x0 * px), static_cast<int>(a.y0 * px)),
                           cv::Point(static_cast<int>(a.x1 * px), static_cast<int>(a.y1 * px)));
        const cv::Rect inside(box.x + 3, box.y + 3, box.width - 6, box.height - 6);
        if (c.drawn == Drawn::grain || c.drawn == Drawn::smear) {
            // Grey 185 on 55 % of the pixels (the fibres the graphite reached), or the same
            // darkness spread evenly.
            cv::Mat area = scan(inside);
            std::bernoulli_distribution caught(0.55);
            for (int y = 0; y < area.rows; ++y)
                for (int x = 0; x < area.cols; ++x) {
                    std::uint8_t &p = area.at<std::uint8_t>(y, x);
                    if (c.drawn == Drawn::smear)
                        p = static_cast<std::uint8_t>(std::min<int>(p, 255 - (255 - 185) * 55 / 100));
                    else if (caught(random))
                        p = std::min<std::uint8_t>(p, 185);
                }
        } else if (c.drawn == Drawn::faint_tick) {
            // Two thin strokes of a hard pencil pressed lightly, down to the bottom and up to
            // the far corner: most of the line lighter than graphite is usually read.
            const cv::Point start(inside.x + inside.width / 8, inside.y + inside.height / 2),
                bottom(inside.x + inside.width * 3 / 8, inside.y + inside.height - 2),
                end(inside.x + inside.width - 2, inside.y + 2);
            cv::line(scan, start, bottom, cv::Scalar(200), 2);
            cv::line(scan, bottom, end, cv::Scalar(200), 2);
        } else if (c.drawn == Drawn::pencil_cross) {
            // Graphite of grey 150 on strokes thirteen pixels wide, the paper's tooth catching it
            // darker (grey 90) here and there: most of each stroke lighter than half the black.
            const cv::Point a(inside.x + 2, inside.y + 2),
                b(inside.x + inside.width - 3, inside.y + inside.height - 3),
                c2(inside.x + inside.width - 3, inside.y + 2), d2(inside.x + 2, inside.y + inside.height - 3);
            cv::Mat strokes(scan.size(), CV_8UC1, cv::Scalar(0));
            cv::line(strokes, a, b, cv::Scalar(255), 13);
            cv::line(strokes, c2, d2, cv::Scalar(255), 13);
            std::bernoulli_distribution tooth(0.15);
            for (int y = box.y; y < box.y + box.height; ++y)
                for (int x = box.x; x < box.x + box.width; ++x)
                    if (strokes.at<std::uint8_t>(y, x) != 0)
                        scan.at<std::uint8_t>(y, x) =
                            std::min<std::uint8_t>(scan.at<std::uint8_t>(y, x), tooth(random) ? 90 : 150);
        } else if (c.drawn == Drawn::half_fill) {
            cv::rectangle(scan, cv::Rect(inside.x, inside.y, inside.width, inside.height * 2 / 5),
                          cv::Scalar(45), cv::FILLED);
        } else if (c.drawn == Drawn::dot) {
            cv::circle(scan, cv::Point(inside.x + inside.width / 4, inside.y + inside.height * 3 / 4), 6,
                       cv::Scalar(45), cv::FILLED);
        } else if (c.drawn == Drawn::stray) {
            // A short flick low in the box, a third of its width.
            cv::line(scan, cv::Point(inside.x + 2, inside.y + inside.height - 4),
                     cv::Point(inside.x + inside.width / 3, inside.y + inside.height - 7), cv::Scalar(45), 2);
        } else if (c.drawn == Drawn::small_tick) {
            // A ✓ half the box high and wide, in its lower left.
            const cv::Point start(inside.x + 3, inside.y + inside.height * 3 / 5),
                bottom(inside.x + inside.width / 4, inside.y + inside.height - 3),
                end(inside.x + inside.width * 3 / 5, inside.y + inside.height * 9 / 20);
            cv::line(scan, start, bottom, cv::Scalar(45), 3);
            cv::line(scan, bottom, end, cv::Scalar(45), 3);
        } else {
            cv::rectangle(scan, inside, cv::Scalar(45), cv::FILLED);
            if (c.drawn == Drawn::overflowing)
                cv::rectangle(scan, cv::Rect(box.x + box.width / 2, box.y + 3, box.width, box.height - 6),
                              cv::Scalar(45), cv::FILLED);
            if (c.drawn == Drawn::spilled || c.drawn == Drawn::crossed_spilled) {
                const int spill = static_cast<int>(2.5 * px);
                cv::rectangle(
                    scan,
                    cv::Rect(box.x - spill, box.y - spill, box.width + 2 * spill, box.height + 2 * spill),
                    cv::Scalar(45), cv::FILLED);
            }
            if (c.drawn == Drawn::crossed_same_pen || c.drawn == Drawn::crossed_close ||
                c.drawn == Drawn::crossed_spilled) {
                const int reach = static_cast<int>((c.drawn == Drawn::crossed_close ? 1.5 : 3) * px),
                          w = static_cast<int>(1.5 * px);
                cv::line(scan, box.tl() - cv::Point(reach, reach), box.br() + cv::Point(reach, reach),
                         cv::Scalar(45), w);
                cv::line(scan, cv::Point(box.x + box.width + reach, box.y - reach),
                         cv::Point(box.x - reach, box.y + box.height + reach), cv::Scalar(45), w);
            }
        }
        SheetFrame frame = locate_sheet(scan, 0, sheet.layout);
        std::vector<BoxMeasure> measures;
        std::vector<BoxRow> rows;
        for (const SheetBox &b : sheet.layout.boxes) {
            measures.push_back(
                measure_box(scan, frame, b.rect, b.option != "верно" && b.option != "неверно"));
            rows.push_back({b.task, 1});
        }
        for (const PupilBox &b : sheet.layout.pupil_boxes) {
            measures.push_back(measure_box(scan, frame, b.rect, true));
            rows.push_back({-1 - b.column, 1});
        }
        std::vector<BoxState> states = decide_boxes(measures, rows);
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_EQ(state_name(states[row[k]]), c.read[k])
                << "box " << sheet.layout.boxes[row[k]].option << " (darkness " << measures[row[k]].darkness
                << " cover " << measures[row[k]].cover << " grain " << measures[row[k]].grain << " span "
                << measures[row[k]].span_x << "/" << measures[row[k]].span_y << " crossed out "
                << measures[row[k]].crossed_out << ")";
    }
}

// A pupil who presses lightly fills every answer alike, lighter than a pencil usually leaves once
// a camera's blur has taken its grain: the same flat grey that, in one box of a sheet, is what an
// eraser leaves. Found in enough rows of the sheet it is that pupil's fill; the row beside a clear
// answer keeps it for the teacher. 150 dpi, the grey drawn pixel by pixel into box A of
// single-answer rows, the rows after the fifth answered in pen, the others left blank.
TEST(HandDrawnMarks, APupilsOwnLightFillsSetTheSheetsLevel) {
    ensure_gui_application();
    Sheet sheet = sheet_of(4);
    std::vector<std::vector<std::size_t>> rows;
    for (const auto &[task, key] : sheet.layout.key) {
        if (key.size() != 1 || key[0].size() != 1)
            continue;
        std::vector<std::size_t> row;
        for (std::size_t i = 0; i < sheet.layout.boxes.size(); ++i)
            if (sheet.layout.boxes[i].task == task)
                row.push_back(i);
        if (row.size() >= 2)
            rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 6u);
    struct Case {
        const char *name;
        int light_rows;  ///< rows with the light grey in box A
        bool pen_beside; ///< the last of them also gets a firm pen fill in box B
        std::string read_a;
    } cases[] = {
        {"one light grey box far below the sheet's pen fills is an eraser's", 1, false, "blank"},
        {"the same grey in five rows is the pupil's fill", 5, false, "ticked"},
        {"beside a pen fill, the pupil's light fill is for the teacher", 5, true, "flagged"},
    };
    const Distortion d{150};
    const double px = d.dpi / 72;
    std::mt19937 random(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Mark> marks; // the rest of the sheet answered in pen
        for (std::size_t k = 5; k < rows.size(); ++k)
            marks.push_back({sheet.layout.boxes[rows[k][0]].rect, MarkStyle::full});
        if (c.pen_beside)
            marks.push_back({sheet.layout.boxes[rows[c.light_rows - 1][1]].rect, MarkStyle::full});
        cv::Mat scan = make_scan(sheet.printed, marks, d, random);
        for (int k = 0; k < c.light_rows; ++k) {
            const RectPt &a = sheet.layout.boxes[rows[k][0]].rect;
            const cv::Rect inside(
                cv::Point(static_cast<int>(a.x0 * px) + 2, static_cast<int>(a.y0 * px) + 2),
                cv::Point(static_cast<int>(a.x1 * px) - 2, static_cast<int>(a.y1 * px) - 2));
            cv::Mat area = scan(inside);
            cv::min(area, cv::Scalar(214), area);
        }
        SheetFrame frame = locate_sheet(scan, 0, sheet.layout);
        std::vector<BoxMeasure> measures;
        std::vector<BoxRow> box_rows;
        for (const SheetBox &b : sheet.layout.boxes) {
            measures.push_back(
                measure_box(scan, frame, b.rect, b.option != "верно" && b.option != "неверно"));
            box_rows.push_back({b.task, 1});
        }
        std::vector<BoxState> states = decide_boxes(measures, box_rows);
        const std::size_t last = rows[c.light_rows - 1][0];
        EXPECT_EQ(state_name(states[last]), c.read_a)
            << "darkness " << measures[last].darkness << " cover " << measures[last].cover << " ink "
            << measures[last].ink << " core " << measures[last].cover_core << " grain "
            << measures[last].grain;
        for (int k = 0; k + 1 < c.light_rows; ++k)
            EXPECT_EQ(std::string(state_name(states[rows[k][0]])), c.read_a == "blank" ? "blank" : "ticked")
                << "row " << k;
    }
}

// Boxes as measured on scans of pencil pupils (graphite caught by the paper's tooth) and of the
// teacher's felt pen, decided in a one-answer row of a sheet whose other boxes are blank paper and
// a few pen fills.
TEST(RowRules, StrokeMarksAreJudgedByThePaperAwayFromTheirGraphite) {
    BoxMeasure paper; // a blank box: its letter and the scan's noise
    paper.darkness = 0.02;
    paper.grain = 0.03;
    BoxMeasure pen_fill;
    pen_fill.darkness = 0.8;
    pen_fill.dark = 0.95;
    pen_fill.solid = 0.5;
    pen_fill.cover = 1;
    pen_fill.cover_core = 1;
    pen_fill.ink = 0.75;
    pen_fill.span_x = pen_fill.span_y = 0.9;
    pen_fill.joined = true;
    pen_fill.beside = pen_fill.away = 0.75;
    pen_fill.grain = 0.15;
    auto pencil = [](double darkness, double dark, double beside, double cover, double away) {
        BoxMeasure m;
        m.darkness = darkness;
        m.dark = dark;
        m.light = 2 * darkness;
        m.beside = beside;
        m.cover = cover;
        m.ink = 0.22;
        m.span_x = 1;
        m.span_y = 0.95;
        m.joined = true;
        m.cover_outside = 0.06;
        m.away = away;
        m.grain = 0.1;
        return m;
    };
    auto apart = [&](double cover) {
        BoxMeasure m = pencil(cover * 0.4, 0.02, 0.2, cover, 0.005);
        m.joined = false;
        m.span_x = m.span_y = 0.9;
        return m;
    };
    struct Case {
        const char *name;
        BoxMeasure mark;
        std::string read;
    } cases[] = {
        {"a pencil X, its strokes mostly lighter than half the black, on clean paper",
         pencil(0.13, 0.05, 0.085, 0.2, 0.003), "ticked"},
        {"the same strokes over a grey the pencil left all over the box", pencil(0.2, 0.05, 0.16, 0.2, 0.12),
         "flagged"},
        {"a felt pen's ✓ whose strokes part at its point, over half the box", apart(0.5), "ticked"},
        {"specks that do not hold together over a tenth of the box", apart(0.1), "flagged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of two boxes: the mark's row first, then pen fills and blank rows.
        std::vector<BoxMeasure> boxes{c.mark, paper};
        std::vector<BoxRow> rows{{0, 1}, {0, 1}};
        for (int r = 1; r < 20; ++r) {
            boxes.push_back(r % 4 == 0 ? pen_fill : paper);
            boxes.push_back(paper);
            rows.push_back({r, 1});
            rows.push_back({r, 1});
        }
        const std::vector<BoxState> states = decide_boxes(boxes, rows);
        EXPECT_EQ(state_name(states[0]), c.read);
        EXPECT_STREQ(state_name(states[1]), "blank");
    }
}

// A black-and-white page (a fax) loses a light pencil mark under its threshold. Three rows of
// the pupil's (two boxes each) and a teacher's verdict row; the pupil's ticked boxes show how
// the threshold left their strokes: broken and grainy (pencil) or solid (pen).
TEST(OneBitPages, ARowReadBlankOfAPencilPupilIsFlagged) {
    cv::Mat fax(40, 40, CV_8UC1, cv::Scalar(255)), grey = fax.clone();
    fax(cv::Rect(5, 5, 10, 10)) = 0;
    grey(cv::Rect(5, 5, 10, 10)) = 120;
    cv::Mat dithered = fax.clone(); // a grey rendered as scattered dots keeps its light marks
    for (int y = 20; y < 36; ++y)
        for (int x = 20; x < 36; ++x)
            dithered.at<std::uint8_t>(y, x) = (x + y) % 2 == 0 && y % 2 == 0 ? 0 : 255;
    dithered(cv::Rect(5, 5, 10, 10)) = 255;
    EXPECT_TRUE(one_bit_page(fax));
    EXPECT_FALSE(one_bit_page(grey));
    EXPECT_FALSE(one_bit_page(dithered));

    const std::vector<BoxRow> rows{{1, 1}, {1, 1}, {2, 1}, {2, 1}, {3, 1}, {3, 1}, {4, 1}, {4, 1}};
    const std::vector<bool> pupils{true, true, true, true, true, true, false, false};
    using S = BoxState;
    struct Case {
        const char *name;
        double ink; ///< of the pupil's ticked boxes
        std::vector<S> read, flagged;
    } cases[] = {
        {"a pencil pupil's blank row is flagged, the verdict row is the teacher's",
         0.25,
         {S::ticked, S::blank, S::blank, S::blank, S::blank, S::ticked, S::blank, S::blank},
         {S::ticked, S::blank, S::flagged, S::flagged, S::blank, S::ticked, S::blank, S::blank}},
        {"a pen pupil's blank row is blank",
         0.8,
         {S::ticked, S::blank, S::blank, S::blank, S::blank, S::ticked, S::blank, S::blank},
         {S::ticked, S::blank, S::blank, S::blank, S::blank, S::ticked, S::blank, S::blank}},
        {"a row already unclear stays as it was",
         0.25,
         {S::ticked, S::blank, S::flagged, S::blank, S::blank, S::ticked, S::blank, S::blank},
         {S::ticked, S::blank, S::flagged, S::blank, S::blank, S::ticked, S::blank, S::blank}},
        {"nothing ticked at all: every row may have been lost",
         0.8,
         {S::blank, S::blank, S::blank, S::blank, S::blank, S::blank, S::blank, S::blank},
         {S::flagged, S::flagged, S::flagged, S::flagged, S::flagged, S::flagged, S::blank, S::blank}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BoxMeasure> boxes(rows.size());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i].ink = c.read[i] == S::ticked ? c.ink : 0;
        std::vector<BoxState> states = c.read;
        flag_rows_a_threshold_may_have_lost(boxes, rows, pupils, states);
        for (std::size_t i = 0; i < states.size(); ++i)
            EXPECT_EQ(state_name(states[i]), state_name(c.flagged[i])) << "box " << i;
    }
}

} // namespace
} // namespace varitask::testing
