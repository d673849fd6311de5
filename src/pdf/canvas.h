#pragma once

#include "pdf/fonts.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPointF>
#include <QSize>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class QPainter;
class QTextLayout;

namespace varitask::pdf {

/// A finished page: its content stream, compressed, and the glyphs it draws of each font.
struct Page {
    std::string content;
    std::map<int, std::set<std::uint16_t>> glyphs;
};

/// A paint device whose pages become PDF content streams: lines, rectangles, paths and fills as
/// PDF paths, text as glyphs of the document's fonts. Device units are `resolution` to the inch
/// from the page's top-left corner. One canvas is drawn on one thread; several canvases of one
/// document may be drawn at once.
class Canvas final : public QPaintDevice {
public:
    Canvas(FontSet &fonts, QSize page_units, int resolution);
    ~Canvas() override;
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    QPaintEngine *paintEngine() const override;

    /// The page drawn so far, finished; the canvas goes on with an empty page (the painter
    /// stays active, its state is carried over).
    Page take_page();

    /// Draws a laid-out text with the glyphs and positions its layout gave (no shaping again).
    void draw_runs(QPainter &painter, const QTextLayout &layout, QPointF at);

    /// Something was drawn that a page cannot hold (an image); empty when all was written.
    const std::string &failure() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
    QSize size_;
    int resolution_;
};

/// Draws a laid-out text: glyph by glyph on a canvas, by the layout's own drawing elsewhere.
void draw_layout(QPainter &painter, const QTextLayout &layout, QPointF at);

} // namespace varitask::pdf
