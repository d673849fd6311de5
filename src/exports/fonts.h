#pragma once

#include <QFont>
#include <QString>

#include <tuple>

class QPaintDevice;

namespace varitask {

// Copies of one font share what the font database found for it: looking a family up again costs
// more than laying a line out. The sets are one per thread, since a font keeps what it found
// for the thread that used it and copies must not cross threads.

/// What tells the documents' fonts apart: quicker to make than the font's own key, which is
/// written out as text every time.
struct FontKey {
    QString family;
    double points = 0;
    int weight = 0;
    bool italic = false, underline = false;

    bool operator<(const FontKey &o) const {
        return std::tie(family, points, weight, italic, underline) <
               std::tie(o.family, o.points, o.weight, o.italic, o.underline);
    }
};

FontKey font_key(const QFont &font);

/// The body font of the documents: the program's Liberation Serif (the metrics of Times New
/// Roman). Refused when its files are missing.
QFont body_font(double points, bool bold = false);

/// The font at the resolution of `device`, as the text layout and the painter take it there (a
/// font made for another resolution would be looked up again for every line).
QFont device_font(const QFont &font, const QPaintDevice &device);

/// The height of a small letter of the font on the screen, in pixels.
int screen_x_height(const QFont &font);

} // namespace varitask
