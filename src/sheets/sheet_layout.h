#pragma once

// Where everything stands on a variant's answer sheet, in PDF points. The press draws it
// (exports/answer_sheet.h), the store keeps it (sheets/sheet_json.h), the grading reads by it.

#include "variants/variant.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace varitask {

/// A rectangle on a sheet in PDF points, from the page's top-left corner, y downward.
struct RectPt {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

/// One box a pupil (or, for an open answer, the teacher) ticks.
struct SheetBox {
    int task = 0;       ///< the task's number in the variant
    std::string option; ///< the box's name (sheets/box_name.h): "A", "1:A", "верно", ...
    RectPt rect;
};

/// One box of the pupil's number in the class list: `column` 1 the tens, 2 the units.
struct PupilBox {
    int column = 0;
    int digit = 0;
    RectPt rect;
};

/// A printed line of a sheet: its text (UTF-8), where it starts, and how it looks.
struct SheetText {
    std::string text;
    RectPt rect;
    double size_pt = 10;
    bool bold = false;
    bool grey = false; ///< a box's letter: printed light so that it alone does not read as a mark
    bool centred = false;
};

/// The answer sheet of one variant: where everything stands on its page. The layout follows from
/// the variant alone (its tasks, their options and keys), so the press, the store and the grading
/// agree on it without measuring text.
struct SheetLayout {
    std::string series; ///< the series id printed on the sheet
    int variant = 0;
    int page = 1; ///< the sheet's page among the variant's sheets (one sheet a variant)
    double width_pt = 595.2756, height_pt = 841.8898; ///< A4
    /// Top-left, top-right, bottom-left, bottom-right; the top-left one has a white centre, so a
    /// page scanned turned or upside down is recognised.
    std::array<RectPt, 4> corner_marks{};
    double corner_hole_pt = 0; ///< side of the top-left mark's white centre
    RectPt qr;                 ///< the QR symbol with its quiet zone
    std::string qr_payload;    ///< "VT:<series id>:<variant>:<page>" (sheets/sheet_code.h)
    std::vector<SheetBox> boxes;
    std::vector<PupilBox> pupil_boxes;
    std::vector<std::pair<int, RectPt>> write_in; ///< open-answer tasks: where the pupil writes
    std::map<int, std::vector<std::string>> key;  ///< task → the boxes that make it right
    std::vector<SheetText> texts;                 ///< every printed line and letter
    std::vector<RectPt> frames;                   ///< printed frames round a part of a row (the teacher's)
    std::vector<RectPt> code_boxes; ///< the second code's bit boxes, left to right (sheets/sheet_code.h)
};

/// The sheet of a variant of the series `series`.
SheetLayout answer_sheet_layout(const Variant &v, const std::string &series);

} // namespace varitask
