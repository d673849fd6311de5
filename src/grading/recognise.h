#pragma once

#include "core/refused.h"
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
    int rotation = 0;                 ///< 0, 90, 180 or 270: the turn that brings the image upright
    double black = 0;                 ///< the grey of the printed black (inside the corner marks)
    std::string payload;              ///< the QR code's text
    std::string identified_by = "QR"; ///< what named the sheet's variant: "QR", "second code", "assigned"
};

/// Refused for a page that shows a sheet's corner marks but whose code cannot be read: the
/// teacher may name its variant, and the page is then read as that variant's sheet.
class Unidentified : public Refused {
public:
    using Refused::Refused;
};

/// Finds the corner marks of a sheet of `layout`'s geometry (every sheet of a series shares its
/// corner marks and QR place), the page's turn and perspective, and reads the QR code. Refused
/// with the reason (no marks, marks that do not form a sheet, no top-left mark) when the page is
/// not a sheet, Unidentified when its code cannot be read and `need_code` (without it the frame
/// comes with an empty payload). `dpi` 0: estimated from the image's size.
SheetFrame locate_sheet(const cv::Mat &grey, double dpi, const SheetLayout &layout, bool need_code = true);

/// Every level a box is judged by, in one place. Darkness is measured on the sheet's own scale:
/// 0 the paper around the box, 1 the black of the sheet's corner marks, so a grey pencil reads
/// alike under any lamp, scanner or camera.
struct MarkLevels {
    /// A pixel at least this dark (after a slight smoothing) is graphite or ink; paper tooth,
    /// noise and JPEG ringing stay under it.
    double ink_floor = 0.12;
    /// An even fill covers at least this share of the box: a fill of most of the box, not a
    /// stroke or a dot.
    double fill_cover = 0.6;
    /// ... and has a body: at least this share of the box lies deeper than a stroke's half width
    /// inside the covered part (a thick cross covers much of a box, but has no body).
    double fill_body = 0.2;
    /// An even fill whose own grey is at least this dark is a tick, whatever the sheet: the
    /// lightest pencil a pupil fills with (grey 195 of 255, paper tooth included) stays above it,
    /// the haze an eraser leaves below it.
    double fill_ink = 0.17;
    /// A box whose graphite covers at least this share is not blank, however light its strokes:
    /// a light ✓, X or scribble.
    double trace_cover = 0.04;
    /// ... of which at least this share lies beyond the letter's place, or which reaches across
    /// the box (stroke_span) or wider than a letter (trace_wide): what a blur leaves of the
    /// printed letter is no trace.
    double trace_outside = 0.03;
    double trace_wide = 0.8;
    /// A stroke mark (✓, X, scribble) spans at least this share of the box across and down; a dot
    /// or a stray stroke does not.
    double stroke_span = 0.55;
    /// ... and its graphite covers at least this share of the box.
    double stroke_cover = 0.05;
    /// Strokes covering at least this share of a clean box are a mark even where they do not hold
    /// together (a felt pen's ✓ lifted at its point, two strokes of an X that miss each other):
    /// the specks of dust or noise that do not hold together never cover so much of it.
    double stroke_apart_cover = 0.3;
    /// ... drawn on a clean box: the paper away from the strokes is at most this much darker than
    /// the sheet's blank boxes (a cross over a fill is not a mark of its own).
    double clean_away = 0.06;
    /// A fill (this much of the box covered, this much of it a body) whose cross is no darker
    /// than the fill is told by the cross's arms outside the box ...
    double crossed_cover = 0.85;
    double crossed_core = 0.5;
    /// ... dark (at least arm_ink: a thin stroke blurred by a camera is lighter than the fill)
    /// over at least this share of the paper beyond three of its corners ...
    double arm_share = 0.05;
    double arm_ink = 0.4;
    /// ... while beyond the middle of every side, past a hatching's overshoot (overshoot_pt from
    /// the outline), at most this share is dark.
    double side_clean = 0.02;
    double overshoot_pt = 2.0;
    /// Just past the outline's ink (from near_gap_pt, near_reach_pt wide) a cross whose arms
    /// barely leave the box darkens the corners (arm_share of them at least) near_contrast times
    /// as much as the middles of the sides; a fill spilling over its edges, or a hatching's
    /// overshoot, darkens both alike, and a tick leaves by one corner. A fill with near_arms such
    /// corners is never a tick: it is flagged unless its row decides it.
    double near_gap_pt = 1.0;
    double near_reach_pt = 1.5;
    double near_contrast = 3.0;
    int near_arms = 3;
    /// A light pencil fill: graphite caught by the paper's tooth over at least this share of the
    /// box, reaching across it (light_span) and holding together. An eraser's smear is smooth and
    /// lighter than ink_floor almost everywhere; a pencil's fill is grain, much of it above.
    double light_fill_cover = 0.25;
    double light_span = 0.8;
    /// ... and grainy: at least this much grain (BoxMeasure::grain), and this many times the
    /// sheet's usual grain (its blank boxes': the scan's own noise). A smear or a flat grey is not.
    double light_grain = 0.045;
    double light_grain_share = 1.4;
    /// A faint stroke (a light pencil's ✓ or X whose graphite mostly stays under ink_floor
    /// after smoothing): what is left above it covers at least faint_cover of the box and
    /// faint_noise times what the sheet's quietest boxes show (their faint_quantile: paper, dust,
    /// a scanner's streak), holds together (or reaches faint_reach across and down), and reaches
    /// faint_reach one way or lies partly beyond the letter's place (faint_outside), on paper as
    /// clean as a stroke mark's (clean_away). An eraser's leftovers are specks in the letter's
    /// place, smaller both ways, or a smear greying the whole box. Such a box is never blank.
    double faint_cover = 0.025;
    /// ... at least faint_cover_pale on a sheet whose pupil presses lightly (pale fills found, see
    /// pale_rows): that pupil's ✓ leaves less graphite above ink_floor than a firm hand's.
    double faint_cover_pale = 0.015;
    double faint_noise = 3.0;
    double faint_quantile = 0.75;
    double faint_reach = 0.6;
    double faint_outside = 0.015;
    /// Strokes whose clearly dark pixels cover at most this share of what they cover at ink_floor
    /// are light (a pencil's): the paper beside them is judged away from all of their graphite
    /// (clean_away), not only away from their few dark pixels, which a pencil line's own grey
    /// would darken. A cross over a fill leaves no clean paper either way.
    double light_stroke_dark = 0.5;
    /// A fill of part of the box: at least part_cover of the box covered, part_core of it a body
    /// (deeper than a stroke's half width: a ✓ or X has none), at a pencil's grey or darker
    /// (fill_ink), reaching part_reach across one way and part_span the other. A half-filled box
    /// is the pupil's answer where the row is short of one.
    double part_cover = 0.35;
    double part_core = 0.08;
    double part_reach = 0.8;
    double part_span = 0.35;
    /// A slip of the hand beside a row's answer: a dot or a short stray line that covers at most
    /// slip_share of the faintest answer's cover (and slip_cover of its own box) and reaches at
    /// most slip_span one way. Beside
    /// the answers its row asks it is no answer (blank); a second ✓, even a small one, reaches
    /// further both ways and stays for the teacher.
    double slip_share = 0.6;
    double slip_cover = 0.2;
    double slip_span = 0.35;
    /// A fill whose four corners all show a cross's arms just past the outline (near_arms of four)
    /// is an answer taken back, as a fill whose cross reaches further out is: no fill spilling
    /// over its edges darkens all four corners and none of the sides' middles.
    int near_arms_taken_back = 4;
    /// Of two fills alike where one answer is asked, one dark past three corners or more (far_arms)
    /// while its sides are not clean may be a fill crossed out that also spills over its sides:
    /// it is for the teacher, not half of a double mark.
    int far_arms_unsure = 3;
    /// A pupil's own pale fills: even fills of most of the box (fill_cover, fill_body), or a
    /// hatching that covers pale_cover of it and reaches across it (light_span) holding together,
    /// above the blank level but lighter than fill_ink (a light pencil seen through a camera's or
    /// a copier's blur, which takes much of the grain away), found in at least pale_rows rows of
    /// the sheet, are that pupil's
    /// pressure, not an eraser's haze (which is one or two boxes, each beside a new answer, and
    /// lighter than the fill it rubbed out). A box as dark as pale_like of their median is such a
    /// fill: the answer where its row is short of one.
    int pale_rows = 4;
    double pale_cover = 0.2;
    double pale_like = 0.8;
    /// A light scribble covering at least this share of the box is a stroke mark though no paper
    /// is left beside its strokes.
    double scribble_cover = 0.65;
    /// A haze (what an eraser leaves) is blank only when its darkness is at most this share of
    /// the faintest tick of the sheet and no stroke is in it; nearer a tick it is flagged.
    double haze_share = 0.35;
    /// Beside as many ticks as its row asks, a haze at most this share of the faintest of them is
    /// an answer rubbed out (blank); its own grey is lighter than any pencil fill (fill_ink).
    /// Nearer the tick it may be a second answer pressed lightly: flagged.
    double haze_row_share = 0.5;
    /// ... and it is spread over at least this share of the box: a faint line that holds
    /// together over less of it is a light stroke, not a haze.
    double haze_cover = 0.2;
    /// Two ticks in a row that asks one answer are a double mark (a sure, wrong answer) when the
    /// fainter has at least this share of the firmer's darkness; fainter, the teacher decides
    /// which one the pupil meant.
    double like_share = 0.6;
    /// A tick far fainter than the sheet's firm marks (their median) is not sure, below this share.
    double firm_share = 0.45;
    /// On a page of black and white only, a pupil whose ticked boxes' ink (their median) is below
    /// this wrote in pencil: its threshold leaves a pencil's strokes broken and grainy (ink
    /// 0.17-0.35), a pen's solid (0.4-1).
    double one_bit_firm_ink = 0.45;
    /// ... and a page whose black pixels are scattered (at most one black neighbour) more than
    /// this share is dithered (error diffusion: half of its black or more), not thresholded (print
    /// and ink in clumps: about 1 %): light marks are kept in it as dots, not lost.
    double one_bit_scattered = 0.1;
};
inline constexpr MarkLevels mark_levels{};

/// The second code's bits as printed in its boxes (black 1); empty when the row shows no clear
/// black and white (not printed there, or not there at all).
std::vector<bool> read_code_boxes(const cv::Mat &grey, const SheetFrame &frame,
                                  const std::vector<RectPt> &boxes);

/// What a box shows, measured inside its outline (outline and printed letter excluded), each a
/// share of the measured area from 0 to 1.
struct BoxMeasure {
    double darkness = 0;      ///< mean darkness, 0 paper to 1 printed black
    double dark = 0;          ///< share of clearly dark pixels (a pencil or pen stroke)
    double solid = 0;         ///< share of dark pixels inside a filled area (strokes of a cross are not)
    double light = 0;         ///< share of pixels darker than paper around the letter (light marks)
    double beside = 0;        ///< mean darkness away from the dark pixels (paper beside a stroke, or a fill)
    double beside_share = 0;  ///< share of the box that is away from the dark pixels
    bool cross = false;       ///< the dark pixels are two long straight strokes crossing near the middle
    bool crossed_out = false; ///< a fill with a cross over it, clearly darker than the fill
    double cover = 0; ///< share of the box darker than ink_floor, smoothed, the letter's lines left out
    double ink = 0;   ///< mean darkness of that covered part: the grey of the pencil or pen
    double span_x = 0, span_y = 0; ///< how far the covered part reaches across and down the box
    bool joined = false;           ///< the covered part is mostly one piece (a drawn mark, not specks)
    double cover_core = 0;         ///< share of the box deep inside the covered part (a fill's body)
    double cover_outside = 0;      ///< share of the box covered beyond the letter's place
    double away = 0;               ///< mean darkness of the paper away from the covered part
    double grain = 0;      ///< how much the box varies at the scale of the paper's tooth (see measure_box)
    int near_arms = 0;     ///< corners of a fill that strokes leave just past the outline (see measure_box)
    int far_arms = 0;      ///< corners of a fill dark further out (arm_share), whatever its sides show
    double near_sides = 0; ///< the darkest share beside the middles of the sides at that distance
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
/// a much fainter fill is an answer given up and a dot or short stray line a slip (blank), and a
/// second mark as sure and alike makes a double mark; in a row short of its answers, a sure mark
/// (a stroke mark on a clean box, a light or part fill, the pupil's own pale fill) is a tick when
/// the other unclear boxes of the row are answers taken back or slips and the ticks come to what
/// the row asks (more, all alike: a double mark). Anything else between blank and marked (a
/// half-erased mark alone, a cross beside a clear tick, a box with no row) is flagged, never
/// guessed.
/// `thresholded`: the page is black and white at a fixed threshold (one_bit_page), where a mark the
/// threshold broke up is left as specks: none is taken for a slip of the hand there.
std::vector<BoxState> decide_boxes(const std::vector<BoxMeasure> &boxes, const std::vector<BoxRow> &rows,
                                   bool thresholded = false);

/// Whether the page holds black and white only at a fixed threshold (a fax, a 1-bit scan): a
/// light mark may be lost under it without a trace. A dithered page is not such a page.
bool one_bit_page(const cv::Mat &grey);

/// On such a page, where the pupil's marks are not firm (see one_bit_firm_ink), a row of the
/// pupil's own (`pupils`) read wholly blank may hold a pencil mark the page lost: its boxes are
/// flagged, not read as a blank answer. Returns how many rows were flagged.
int flag_rows_a_threshold_may_have_lost(const std::vector<BoxMeasure> &boxes, const std::vector<BoxRow> &rows,
                                        const std::vector<bool> &pupils, std::vector<BoxState> &states);

} // namespace varitask
