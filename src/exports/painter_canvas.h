#pragma once

#include "core/canvas.h"
#include "core/drawing.h"

#include <QByteArray>
#include <QFont>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace varitask {

/// The picture surface over any painter (a PDF page, a larger image): a formula is replayed on it
/// as vector strokes and real text. Twips map to the painter's units by `units_per_twip` from
/// `origin`; a twip is 1/1440 inch, so on a device of its own resolution the picture keeps the
/// printed size of the screen picture, and fonts follow the same scale. What falls outside the
/// canvas (or the picture's part of it) is lost, as on the screen canvas.
class PainterCanvas final : public Canvas {
public:
    PainterCanvas(QPainter &painter, QPointF origin, double units_per_twip, QSizeF visible_twips);
    ~PainterCanvas() override; ///< gives the painter back as it was (its clip, font and pen)
    PainterCanvas(const PainterCanvas &) = delete;
    PainterCanvas &operator=(const PainterCanvas &) = delete;

    void clear() override;
    void set_font_size(double points) override;
    void set_underline(bool on) override;
    void point(double x, double y) override;
    void print(const std::string &text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void save(const std::filesystem::path &path) override;
    void save_part(const std::filesystem::path &path, double width, double height) override;

private:
    QPointF at(double x, double y) const;
    void use_pen(bool for_lines);

    QPainter &painter_;
    QPointF origin_;
    double scale_;
    double font_scale_; // the painter's scale against its device's own resolution
    QSizeF visible_;
    QFont font_;
    bool font_changed_ = true; // font_ is not yet the painter's
    double ascent_ = 0;        // of font_ on the device
    bool pen_set_ = false, pen_for_lines_ = false;
    QPointF text_position_; // twips
};

/// The size a picture keeps of the canvas, in twips: its part, or the whole canvas.
QSizeF picture_twips(const PictureFile &picture);

/// The drawing with every root's bar raised, where it would touch a character of its radicand (an
/// exponent stands higher than the text the layout placed the bar for), with its strokes.
Drawing radicals_cleared(const Drawing &drawing);

/// The drawing with the texts that stand beside fractions (the signs, the whole elements) moved so
/// that an "=" is centred on the fraction bars' line, as typeset formulas are; without a fraction
/// the drawing as it is.
Drawing on_the_axis(const Drawing &drawing);

/// Draws a picture with its top-left corner at `origin`, `units_per_twip` painter units to a twip.
void draw_picture(QPainter &painter, const PictureFile &picture, QPointF origin, double units_per_twip);

/// The picture as a PNG file at twice the screen size (30 twips to a pixel would be half:
/// here 7.5), for sharp display on the web.
QByteArray picture_png(const PictureFile &picture);

/// The screen size of a picture in pixels, as its BMP has it.
QSize picture_pixels(const PictureFile &picture);

} // namespace varitask
