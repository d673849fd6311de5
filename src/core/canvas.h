#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace varitask {

/// A numerator or denominator segment as the formula layout printed it: its text as written
/// ("sq/" opens a root at its left edge, a backslash closes the root and ends the text) and its
/// size in points ("s" sizes already taken from the segment before).
struct FormulaSegment {
    std::string text;
    double points = 0;
};

/// One element of a formula as the layout set it: a term, or a fraction when it has a
/// denominator; the sign printed after it; a root over the whole element. `sign_mark` is the
/// layout's: "=", "+", "-", "*", "<", ">", "]" (greater or equal), "[" (less or equal), the same
/// followed by "0" ("=0", "]0"), "}{" or " " (nothing printed), or "3" to "9" with `whole_root`
/// (the root's index).
struct FormulaElement {
    std::vector<FormulaSegment> numerator;
    bool has_denominator = false;
    std::vector<FormulaSegment> denominator;
    std::string sign_mark;
    bool whole_root = false;
};

/// The picture surface formula pictures are drawn on. Coordinates are twips (15 to a pixel),
/// x to the right, y downwards, the origin at the top-left corner; whatever falls outside the
/// canvas is lost. Text is the formula font (the metrics of Times New Roman) bold italic in the
/// size set last, black, with a transparent background; lines are black and one pixel wide.
class Canvas {
public:
    static constexpr double width_twips = 10575;
    static constexpr double height_twips = 1335;
    static constexpr double twips_per_pixel = 15;

    virtual ~Canvas() = default;

    /// Clears everything drawn to white.
    virtual void clear() = 0;

    /// The size of the text printed from now on, in points.
    virtual void set_font_size(double points) = 0;

    /// Underlines the text printed from now on (the underlined "<" and ">").
    virtual void set_underline(bool on) = 0;

    /// Sets one white pixel at (x, y) and moves the text position there.
    virtual void point(double x, double y) = 0;

    /// Prints a windows-1251 text with the top-left corner of its line box at the text position.
    virtual void print(const std::string &text) = 0;

    /// A black line from (x1, y1) to (x2, y2).
    virtual void line(double x1, double y1, double x2, double y2) = 0;

    /// Told by the formula layout which element it draws next, so a surface that keeps what it
    /// shows can keep the formula beside the strokes. A surface that only draws ignores it.
    virtual void lay(const FormulaElement &element) { (void)element; }

    /// Writes the whole canvas as a BMP file; refused, naming the path, when it cannot be written.
    virtual void save(const std::filesystem::path &path) = 0;

    /// Writes the top-left part of the canvas, `width` by `height` twips, as a BMP file; where the
    /// part reaches beyond the canvas it is white. Refused, naming the path, when it cannot be
    /// written.
    virtual void save_part(const std::filesystem::path &path, double width, double height) = 0;

    /// The BMP file of the top-left part of the canvas (`width` and `height` 0: the whole canvas),
    /// for a writer that puts it in place itself. Empty from a surface that makes no pictures.
    virtual std::string bmp_bytes(double width, double height) {
        (void)width;
        (void)height;
        return {};
    }
};

/// The pixels a length in twips takes in a saved picture (to the nearest pixel).
inline int twips_to_pixels(double twips) {
    return static_cast<int>(std::lround(twips / Canvas::twips_per_pixel));
}

} // namespace varitask
