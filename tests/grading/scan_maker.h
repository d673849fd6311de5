#pragma once
// The project's own scan maker: an answer sheet drawn as the PDF page shows it, filled in by a
// pupil with marks of several styles, then put through what a scanner or a phone does to a page.
// Each filled box comes with its truth.

#include "exports/answer_sheet.h"

#include <opencv2/core.hpp>

#include <random>
#include <string>
#include <vector>

namespace varitask::testing {

/// How a pupil marks a box. Clear marks: a fill of the whole box, of half of it or more, one that
/// overflows it. Unclear ones: a light pencil fill, a cross (two diagonal strokes, of pen or
/// pencil, of several widths and lengths), what an eraser leaves of a fill; and other hands: a
/// tick mark, a scribble over the box, a filled circle, a dot, a fill crossed out (the answer
/// cancelled).
/// A pencil fill: most of the box (80-95 %) at the pencil's grey with the paper's tooth showing
/// through, as a pupil who fills with a pencil of one pressure leaves it.
enum class MarkStyle {
    none,
    full,
    partial,
    overflowing,
    light,
    crossed,
    erased,
    tick,
    scribble,
    circle,
    dot,
    cancelled,
    pencil
};
const char *style_name(MarkStyle style);

/// What a reader may say of a mark of the style: a clear mark is ticked, no mark blank; a mark a
/// teacher reads as the pupil's answer (light, crossed, tick mark, scribble, circle, dot) is
/// ticked or flagged, an erased or cancelled one blank or flagged, never the opposite.
bool clear_style(MarkStyle style);
std::string truth_of(MarkStyle style); ///< "ticked", "blank", "ticked|flagged", "blank|flagged"

/// A mark in a box of the sheet (page points).
struct Mark {
    RectPt box;
    MarkStyle style = MarkStyle::full;
    int grey = -1;    ///< the pencil's grey for a light, erased, pencil, crossed, tick or scribble
                      ///< mark (the fill's for a crossed-out one); -1: drawn at random in the
                      ///< style's range
    double width = 0; ///< a cross's strokes in points; 0: drawn at random
};

/// What happens to the page between the printer and the file.
struct Distortion {
    double dpi = 150;
    double rotation_deg = 0; ///< small skew, about the page's centre
    double scale = 1;
    double shift_x_mm = 0, shift_y_mm = 0;
    int turn = 0;            ///< 0, 90, 180, 270: the page fed turned (clockwise)
    double blur = 0;         ///< Gaussian sigma in pixels
    double uneven = 0;       ///< darkening across the page, 0 none .. 0.4 strong
    double noise = 0;        ///< Gaussian noise sigma in grey levels
    int jpeg_quality = 0;    ///< 0: no JPEG round trip
    double salt = 0;         ///< share of pixels turned black or white (a dusty glass, a fax line)
    bool fax = false;        ///< 1 bit a pixel, as a fax or a scanner's "black and white" mode writes
    int surround = -1;       ///< the grey around the page (a desk under a phone, a lid left open); -1 none
    double keystone_deg = 0; ///< the page tilted away from a phone held above it (its top further off)
    std::string name() const;
};

/// The sheet filled with the marks, as grey pixels after the distortion. Needs the GUI
/// application (ensure_gui_application).
cv::Mat make_scan(const SheetLayout &layout, const std::vector<Mark> &marks, const Distortion &d,
                  std::mt19937 &random);

/// The scan as file bytes: PNG, or JPEG when the distortion asks for it.
std::string encode_scan(const cv::Mat &grey, const Distortion &d);

/// A pupil's sheet: for each task one box of its key or not (right or wrong by `right_share`),
/// the pupil number's two digits, the teacher's verdict on open answers, the marks' styles drawn
/// from `styles`, a share `unclear_share` of them from `unclear` instead. An erased or cancelled
/// answer is an answer changed: another box of its row gets a clear mark. `truth` holds, per box
/// in the order of layout.boxes then layout.pupil_boxes, the style it got.
struct FilledSheet {
    std::vector<Mark> marks;
    std::vector<MarkStyle> truth;
    int pupil = 0;
};
/// `pencil` (a grey 0..255, -1 none): the pupil fills with a pencil of that pressure, every mark
/// at that grey (the clear fills become pencil fills). `double_share` of the rows that ask one
/// answer get a second box marked alike (a double mark), `blank_share` of the rows none (an open
/// answer left blank still gets the teacher's verdict: "неверно").
FilledSheet fill_sheet(const SheetLayout &layout, std::mt19937 &random, const std::vector<MarkStyle> &styles,
                       double right_share = 0.7, double unclear_share = 0,
                       const std::vector<MarkStyle> &unclear = {MarkStyle::light, MarkStyle::crossed,
                                                                MarkStyle::erased},
                       int pencil = -1, double double_share = 0, double blank_share = 0);

} // namespace varitask::testing
