#pragma once

#include "sheets/sheet_layout.h"

#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <vector>

namespace varitask {

/// Where a sheet lies in a page image: the map from the sheet's PDF points to the image's pixels,
/// how the page was turned, and what its QR code says.
struct SheetFrame {
    cv::Matx33d page_to_image;
    int rotation = 0;     ///< 0, 90, 180 or 270: the turn that brings the image upright
    double black = 0;     ///< the grey of the printed black (inside the corner marks)
    std::string payload;  ///< the QR code's text
};

/// Finds the corner marks of a sheet of `layout`'s geometry (every sheet of a series shares its
/// corner marks and QR place), the page's turn and perspective, and reads the QR code. Refused
/// with the reason (no marks, marks that do not form a sheet, no top-left mark, an unreadable code)
/// when the page is not a sheet. `dpi` 0: estimated from the image's size.
SheetFrame locate_sheet(const cv::Mat &grey, double dpi, const SheetLayout &layout);

/// What a box shows, measured inside its outline (outline and printed letter excluded), each a
/// share of the measured area from 0 to 1.
struct BoxMeasure {
    double darkness = 0; ///< mean darkness, 0 paper to 1 printed black
    double dark = 0;     ///< share of clearly dark pixels (a pencil or pen stroke)
    double solid = 0;    ///< share of dark pixels inside a filled area (strokes of a cross are not)
    double light = 0;    ///< share of pixels darker than paper around the letter (light marks)
    double beside = 0;   ///< mean darkness away from the dark pixels (paper beside a stroke, or a fill)
    double beside_share = 0; ///< share of the box that is away from the dark pixels
    bool cross = false;  ///< the dark pixels are two long straight strokes crossing near the middle
    bool crossed_out = false; ///< a fill with a cross over it, clearly darker than the fill
};
BoxMeasure measure_box(const cv::Mat &grey, const SheetFrame &frame, const RectPt &box, bool has_letter);

enum class BoxState { blank, ticked, flagged };
const char *state_name(BoxState state);

/// Where a box stands: its row (a task, a position of an ordered task, a column of the pupil's
/// number; -1 none) and how many answers the row asks (0 not known).
struct BoxRow {
    int row = -1;
    int asks = 0;
};

/// The decision for every box of one sheet, adapted to the sheet: its blank boxes set the level
/// of paper and letter, and a box clearly above it and filled reads as ticked. An unclear box is
/// decided by its row where the row leaves no doubt: beside as many clear ticks as the row asks,
/// a much fainter fill is an answer given up (blank); in a row short of its answers, a cross on a
/// clean box or an even light fill far above the blank level is a tick when no other box of the
/// row is unclear and the ticks do not exceed what the row asks. Anything else between blank and
/// marked (a half-erased mark alone, a cross beside a clear tick, a box with no row) is flagged,
/// never guessed.
std::vector<BoxState> decide_boxes(const std::vector<BoxMeasure> &boxes, const std::vector<BoxRow> &rows);

} // namespace varitask
