#pragma once
// Hands on paper: pen and pencil strokes drawn into a printed page the way a hand leaves them
// (width and pressure varying along a stroke, a pencil's graphite caught by the paper's tooth,
// ink darkening what is under it), and the shapes pupils and teachers make in a box.

#include "outside_print.h"

#include <opencv2/core.hpp>

#include <random>
#include <vector>

namespace outside {

struct Hand {
    bool pencil = false;
    double grey = 60;       ///< pencil: the graphite's grey where it lies, 0-255
    cv::Vec3d ink{0, 0, 0}; ///< pen: the ink's colour, BGR 0-1 (reflectance)
    double width_mm = 0.5;
    double opacity = 0.92;
    double tooth = 0.8; ///< pencil: the share of the paper's tooth the graphite reaches
};

using Stroke = std::vector<cv::Point2d>; ///< in PDF points

/// What a pupil (or the teacher) made in a box.
enum class Mark {
    none,
    fill,
    partial,
    overflow,
    tick,
    cross,
    circle,
    dot,
    scribble,
    stray,
    erased,
    crossed_out
};
const char *mark_name(Mark m);
/// Marks that mean "this box": fills of any cover, ✓, X, a ring, a scribble over it.
bool meant(Mark m);

/// A page being marked: strokes in points are placed through `to_px` (points → pixels of the
/// page, which may be a printer's scaled and turned copy).
class Paper {
public:
    Paper(const cv::Mat &bgr, const cv::Matx23d &to_px, std::mt19937 &r);
    void stroke(const Stroke &s, const Hand &h, std::mt19937 &r);
    /// Draws `mark` in `box` with `hand`.
    void mark(Mark mark, const Pt &box, const Hand &hand, std::mt19937 &r);
    /// Handwriting of a short answer inside `field`.
    void write(const Pt &field, const Hand &hand, std::mt19937 &r);
    cv::Mat bgr() const;

private:
    cv::Rect roi_of(const std::vector<Stroke> &strokes, double margin_px) const;
    void erase(const cv::Rect &roi, const cv::Mat &before, std::mt19937 &r);
    cv::Mat page_;  ///< CV_32FC3, reflectance 0-1
    cv::Mat tooth_; ///< CV_32F, 0-1: how high the paper's fibre stands
    cv::Matx23d to_px_;
    double px_per_pt_ = 1;
};

/// The strokes of a mark in a box (points). `fill_cover` is the share of the box a fill hatches.
std::vector<Stroke> mark_strokes(Mark mark, const Pt &box, double width_pt, std::mt19937 &r);

} // namespace outside
