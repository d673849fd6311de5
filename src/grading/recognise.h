#pragma once

#include "exports/answer_sheet.h"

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

/// The QR payload of a sheet: "VT:<series id>:<variant>:<page>".
struct SheetCode {
    std::string series;
    int variant = 0;
    int page = 0;
};
std::optional<SheetCode> parse_sheet_payload(const std::string &payload);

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
};
BoxMeasure measure_box(const cv::Mat &grey, const SheetFrame &frame, const RectPt &box, bool has_letter);

enum class BoxState { blank, ticked, flagged };
const char *state_name(BoxState state);

/// The decision for every box of one sheet, adapted to the sheet: its blank boxes set the level
/// of paper and letter, and only a box clearly above it and filled reads as ticked; a box between
/// blank and marked, a cross, a light or half-erased mark is flagged, never guessed. `rows` gives
/// each box its row (a task, a position of an ordered task, a column of the pupil's number): a
/// faint erased mark beside a clear tick in its row is the answer given up, blank.
std::vector<BoxState> decide_boxes(const std::vector<BoxMeasure> &boxes, const std::vector<int> &rows);

} // namespace varitask
