#pragma once

#include "core/canvas.h"
#include "fractions/markup.h"

#include <string>
#include <vector>

namespace varitask {

/// One element as the layout takes it: its segments (letters replaced), its sign and its root.
struct LayoutElement {
    int number = 1; ///< 1-based, for messages
    std::vector<Segment> numerator;
    bool has_denominator = false; ///< false for the denominator "{1}": a term level with the signs
    std::vector<Segment> denominator;
    std::string sign_mark;
    bool whole_root = false;
};

/// The size of a finished picture: the top-left part of the canvas.
struct PictureSize {
    double width = 0, height = 0; // twips
};

/// Lays out the elements of one formula left to right and draws them on the canvas. Widths are
/// never measured: a character is 8.2 twips wide per point of its size, so every position follows
/// from the texts and sizes alone. A fraction takes two text lines with a bar between them; a
/// term without denominator stands on the middle line, level with the signs.
class FormulaLayout {
public:
    /// Call start: clears the canvas and sets the pens to their start.
    FormulaLayout(Canvas &canvas, bool two_line);

    /// Lays the element out (measuring pass: the pens move, nothing is drawn, numerator and
    /// denominator are centred against each other) and draws it where it was laid (drawing pass),
    /// its sign after it. Refused when a size "s" has no size before it or leaves no points.
    void add(const LayoutElement &element);

    /// The picture: 200 twips past the last element, 470 twips high for a line of plain terms,
    /// otherwise down to the lowest line.
    PictureSize finish() const;

private:
    enum class Pass { measuring, drawing };

    void run(const LayoutElement &element, Pass pass);
    void draw_line(const LayoutElement &element, const std::vector<Segment> &segments, double &pen,
                   double text_y, char root_shape, Pass pass);
    void draw_segment_root(char shape, double xs, double xe);
    void draw_whole_root(char shape);
    void draw_sign(std::string sign_mark);
    void centre();

    Canvas &canvas_;
    bool two_line_;
    double elem_left_ = 200, num_x_ = 200, den_x_ = 200, elem_right_ = 0;
    double base_y_ = 0, height_mark_ = -150;
    double font_pt_ = 0;  // kept from segment to segment and element to element
    FormulaElement laid_; // the element being drawn, as the canvas is told of it
};

} // namespace varitask
