#include "fractions/layout.h"

#include "core/number_text.h"
#include "core/refused.h"

#include <algorithm>
#include <cmath>

namespace varitask {
namespace {

constexpr double char_width = 8.2;  // twips per character per point of size
constexpr double no_height = -150;  // height_mark while nothing has set it
constexpr double line_step = 420;   // from one text line to the next
constexpr double sign_room = 250;   // room left after an element for its sign
constexpr double element_gap = 150; // between an element (with its sign) and the next

/// Half the difference, in whole twips: the difference rounded to the nearest integer (a half
/// to the even neighbour), then halved with the remainder dropped.
double half_of(double difference) {
    double whole = std::nearbyint(std::round(difference * 1e6) / 1e6); // 393.6 -> 394, 98.5 -> 98
    return std::floor(whole / 2);
}

bool is_root_index(const std::string &sign_mark) {
    return sign_mark.size() == 1 && sign_mark[0] >= '3' && sign_mark[0] <= '9';
}

} // namespace

FormulaLayout::FormulaLayout(Canvas &canvas, bool two_line) : canvas_(canvas), two_line_(two_line) {
    canvas_.clear();
}

void FormulaLayout::add(const LayoutElement &element) {
    // Both passes start from the same size, so a first segment "s" is drawn as it was measured.
    double start_pt = font_pt_;
    run(element, Pass::measuring);
    font_pt_ = start_pt;
    laid_ = {};
    laid_.has_denominator = element.has_denominator;
    laid_.sign_mark = element.sign_mark;
    laid_.whole_root = element.whole_root;
    run(element, Pass::drawing);
    canvas_.lay(laid_);
}

PictureSize FormulaLayout::finish() const {
    double height = !two_line_ && height_mark_ == no_height ? 470 : height_mark_;
    return {elem_right_ + 200, height};
}

void FormulaLayout::run(const LayoutElement &e, Pass pass) {
    bool drawing = pass == Pass::drawing;
    // A line of plain terms starts above the canvas: its terms print 210 lower, at y 60.
    base_y_ = !two_line_ && height_mark_ == no_height ? -150 : 50;
    draw_line(e, e.numerator, num_x_, e.has_denominator ? base_y_ : base_y_ + 210,
              e.has_denominator ? 'B' : 'A', pass);

    // The second line. A signed term in a line of plain terms keeps its line, unless a root
    // covers it: that root needs the room above the term, or it would fall off the canvas.
    bool keeps_line =
        e.sign_mark != " " && !two_line_ && !e.has_denominator && height_mark_ == no_height && !e.whole_root;
    if (!keeps_line)
        base_y_ += line_step;

    if (e.has_denominator) {
        if (drawing) {
            canvas_.line(elem_left_, base_y_ - 100, elem_right_, base_y_ - 100); // the fraction bar
            if (e.whole_root)
                draw_whole_root('C');
        }
        draw_line(e, e.denominator, den_x_, base_y_, 'B', pass);
    }

    std::string sign_mark = e.sign_mark;
    if (e.whole_root && drawing) {
        if (is_root_index(sign_mark)) {
            // In a line of plain terms the root's bar is at the canvas top; the index stays on it.
            double index_y = two_line_ ? base_y_ - 330 : std::max(base_y_ - 330, 0.0);
            canvas_.set_font_size(std::max(font_pt_ - 4, 1.0));
            canvas_.point(elem_left_ - 205, index_y);
            canvas_.print(sign_mark);
            canvas_.set_font_size(font_pt_);
            sign_mark = " ";
        }
        if (!e.has_denominator)
            draw_whole_root('D');
    }

    if (!drawing) {
        centre();
        if (two_line_ && e.has_denominator && base_y_ >= height_mark_)
            height_mark_ = base_y_;
        return;
    }

    draw_sign(sign_mark);
    base_y_ += line_step;
    if (two_line_ && e.has_denominator && base_y_ >= height_mark_)
        height_mark_ = base_y_;
    if (!two_line_ && !e.has_denominator && sign_mark == " " && base_y_ >= height_mark_)
        height_mark_ = base_y_;
    elem_left_ = num_x_ = den_x_ = elem_right_ + element_gap;
}

void FormulaLayout::draw_line(const LayoutElement &e, const std::vector<Segment> &segments, double &pen,
                              double text_y, char root_shape, Pass pass) {
    bool drawing = pass == Pass::drawing;
    int root_state = 0; // 0 none, 2 open, 1 closed in this segment
    double root_x = pen;
    for (const Segment &segment : segments) {
        if (!segment.smaller) {
            font_pt_ = segment.size;
        } else if (font_pt_ == 0) {
            throw Refused("element " + std::to_string(e.number) +
                          " starts with a segment of size \"s\", but no size stands before it");
        } else if ((font_pt_ -= 4) <= 0) {
            throw Refused("a segment of size \"s\" in element " + std::to_string(e.number) +
                          " leaves no font size (4 points less than" + num_to_text(font_pt_ + 4) + ")");
        }

        // "sq/" opens a root at the segment's left edge; a backslash closes it and ends the text.
        std::string printed;
        const std::string &text = segment.text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 3, "sq/") == 0) {
                i += 2;
                root_x = pen;
                root_state = 2;
            } else if (text[i] == '\\') {
                root_state = 1;
                break;
            } else {
                printed += text[i];
            }
        }

        canvas_.set_font_size(font_pt_);
        if (drawing) {
            (&segments == &e.denominator ? laid_.denominator : laid_.numerator).push_back({text, font_pt_});
            canvas_.point(pen, text_y);
            canvas_.print(printed);
        }
        pen += static_cast<double>(printed.size()) * (char_width * font_pt_);
        if (root_state == 1) {
            if (drawing)
                draw_segment_root(root_shape, root_x, pen);
            root_state = 0;
        }
    }
    if (root_state == 2 && drawing)
        draw_segment_root(root_shape, root_x, pen);
}

void FormulaLayout::draw_segment_root(char shape, double xs, double xe) {
    // Shape A stands 210 lower: the root of a term that sits on the middle line.
    double y = base_y_ + (shape == 'A' ? 210 : 0);
    canvas_.line(xs - 80, y + 90, xs - 15, y + 240); // the short tick
    canvas_.line(xs + 15, y, xs, y + 240);           // the double long stroke
    canvas_.line(xs, y, xs - 15, y + 240);
    canvas_.line(xs, y, xe, y); // the bar over the radicand
}

void FormulaLayout::draw_whole_root(char shape) {
    double x0 = elem_left_, xr = elem_right_, y = base_y_;
    if (shape == 'C') { // over a fraction, y the denominator's line
        canvas_.line(x0 - 180, y + 90, x0 - 115, y + 240);
        canvas_.line(x0 - 85, y - 450, x0 - 100, y + 240);
        canvas_.line(x0 - 100, y - 450, x0 - 115, y + 240);
        canvas_.line(x0 - 100, y - 450, xr, y - 450);
    } else { // 'D': over a term without denominator
        canvas_.line(x0 - 180, y - 150, x0 - 115, y + 30);
        canvas_.line(x0 - 85, y - 270, x0 - 100, y + 30);
        canvas_.line(x0 - 100, y - 270, x0 - 115, y + 30);
        canvas_.line(x0 - 100, y - 270, xr, y - 270);
    }
}

void FormulaLayout::draw_sign(std::string sign_mark) {
    // "]" and "[" are less-or-equal and greater-or-equal: an underlined ">" or "<".
    if (sign_mark == "]" || sign_mark == "[") {
        sign_mark = sign_mark == "]" ? ">" : "<";
        canvas_.set_underline(true);
    }
    double x = elem_right_ + 100, y = two_line_ ? base_y_ - 240 : 50;
    if (sign_mark == " ") {
        // a blank prints nothing
    } else if (sign_mark.size() == 1 || sign_mark == "=0" || sign_mark == ">0" || sign_mark == "<0") {
        canvas_.point(x, y);
        canvas_.print(sign_mark);
    } else if (sign_mark == "]0" || sign_mark == "[0") {
        canvas_.set_underline(true);
        canvas_.point(x, y);
        canvas_.print(sign_mark == "]0" ? ">" : "<");
        canvas_.set_underline(false);
        canvas_.point(elem_right_ + 250, y);
        canvas_.print("0");
    }
    canvas_.set_underline(false);
    if (sign_mark != " " && sign_mark != "}{")
        elem_right_ += sign_room;
}

void FormulaLayout::centre() {
    // The wider line starts at elem_left; the narrower one is centred under or over it.
    if (num_x_ > den_x_) {
        elem_right_ = num_x_;
        den_x_ = elem_left_ + half_of(num_x_ - den_x_);
        num_x_ = elem_left_;
    } else {
        elem_right_ = den_x_;
        num_x_ = elem_left_ + half_of(den_x_ - num_x_);
        den_x_ = elem_left_;
    }
}

} // namespace varitask
