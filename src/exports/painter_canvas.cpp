#include "exports/painter_canvas.h"

#include "core/cp1251.h"
#include "platform/gui_app.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace varitask {
namespace {

constexpr double twips_per_inch = 1440;
constexpr double line_twips = Canvas::twips_per_pixel; // the screen's one pixel
constexpr int web_scale = 2;

} // namespace

PainterCanvas::PainterCanvas(QPainter &painter, QPointF origin, double units_per_twip, QSizeF visible_twips)
    : painter_(painter), origin_(origin), scale_(units_per_twip), visible_(visible_twips) {
    double device_per_twip = painter.device()->logicalDpiY() / twips_per_inch;
    font_scale_ = device_per_twip > 0 ? scale_ / device_per_twip : 1;
    font_.setFamily("Times New Roman");
    font_.setBold(true);
    font_.setItalic(true);
    font_.setPointSizeF(12 * font_scale_);
    visible_ = visible_.boundedTo(QSizeF(width_twips, height_twips));
}

QPointF PainterCanvas::at(double x, double y) const { return origin_ + QPointF(x, y) * scale_; }

void PainterCanvas::clear() {
    painter_.fillRect(QRectF(origin_, visible_ * scale_), Qt::white);
}

void PainterCanvas::set_font_size(double points) {
    if (points > 0)
        font_.setPointSizeF(points * font_scale_);
}

void PainterCanvas::set_underline(bool on) { font_.setUnderline(on); }

// The white point only places the text; on a white picture it shows nothing.
void PainterCanvas::point(double x, double y) { text_position_ = QPointF(x, y); }

void PainterCanvas::print(const std::string &text) {
    if (text.empty())
        return;
    painter_.save();
    painter_.setClipRect(QRectF(origin_, visible_ * scale_), Qt::IntersectClip);
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
    QFontMetricsF metrics(font_, painter_.device());
    // drawText places the baseline; the text position is the top of the line box.
    QPointF top_left = at(text_position_.x(), text_position_.y());
    painter_.drawText(QPointF(top_left.x(), top_left.y() + metrics.ascent()), QString::fromStdString(to_utf8(text)));
    painter_.restore();
}

void PainterCanvas::line(double x1, double y1, double x2, double y2) {
    painter_.save();
    painter_.setClipRect(QRectF(origin_, visible_ * scale_), Qt::IntersectClip);
    painter_.setPen(QPen(Qt::black, line_twips * scale_, Qt::SolidLine, Qt::SquareCap));
    // A screen line covers the pixels from its coordinate on, so its middle is half a pixel on.
    double half = line_twips / 2;
    painter_.drawLine(at(x1 + half, y1 + half), at(x2 + half, y2 + half));
    painter_.restore();
}

void PainterCanvas::save(const std::filesystem::path &) {}

void PainterCanvas::save_part(const std::filesystem::path &, double, double) {}

QSizeF picture_twips(const PictureFile &picture) {
    return QSizeF(picture.width > 0 ? picture.width : Canvas::width_twips,
                  picture.height > 0 ? picture.height : Canvas::height_twips);
}

QSize picture_pixels(const PictureFile &picture) {
    QSizeF twips = picture_twips(picture);
    return QSize(std::max(1, twips_to_pixels(twips.width())), std::max(1, twips_to_pixels(twips.height())));
}

void draw_picture(QPainter &painter, const PictureFile &picture, QPointF origin, double units_per_twip) {
    PainterCanvas canvas(painter, origin, units_per_twip, picture_twips(picture));
    replay(picture.drawing, canvas);
}

QByteArray picture_png(const PictureFile &picture) {
    ensure_gui_application();
    QSize size = picture_pixels(picture) * web_scale;
    QImage image(size, QImage::Format_RGB32);
    int dots_per_metre = qRound(web_scale * 96 / 0.0254);
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        draw_picture(painter, picture, QPointF(0, 0), web_scale / Canvas::twips_per_pixel);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace varitask
