#include "exports/painter_canvas.h"

#include "core/cp1251.h"
#include "exports/fonts.h"
#include "platform/gui_app.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace varitask {
namespace {

constexpr double twips_per_inch = 1440;
constexpr double line_twips = Canvas::twips_per_pixel; // the screen's one pixel
constexpr int web_scale = 2;

/// The CRC of a PNG chunk (its type and data).
std::uint32_t png_crc(const QByteArray &bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char b : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_u32(QByteArray &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

void put_chunk(QByteArray &png, const char *type, const QByteArray &data) {
    put_u32(png, static_cast<std::uint32_t>(data.size()));
    QByteArray body = QByteArray(type, 4) + data;
    png += body;
    put_u32(png, png_crc(body));
}

/// A picture drawn black on white as a PNG of 8-bit grey (the smoothed edges are its grey
/// levels): a quarter of the bytes of colour, and one fixed filter instead of the general image
/// writer's search for the best one row by row.
QByteArray grey_png(const QImage &rgb, int dots_per_metre) {
    const int width = rgb.width(), height = rgb.height();
    // Each row as its difference from the row above (PNG's "up" filter): the white around the
    // strokes and the rows that repeat become zeros, which pack small and fast.
    QByteArray rows(static_cast<qsizetype>(width + 1) * height, '\0');
    std::vector<std::uint8_t> above(static_cast<std::size_t>(width), 0);
    char *out = rows.data();
    for (int y = 0; y < height; ++y) {
        *out++ = 2; // filter: up
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            auto grey = static_cast<std::uint8_t>(qGreen(line[x]));
            *out++ = static_cast<char>(static_cast<std::uint8_t>(grey - above[static_cast<std::size_t>(x)]));
            above[static_cast<std::size_t>(x)] = grey;
        }
    }
    QByteArray header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.append("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, no filter, no interlace
    QByteArray density;
    put_u32(density, static_cast<std::uint32_t>(dots_per_metre));
    put_u32(density, static_cast<std::uint32_t>(dots_per_metre));
    density.append('\x01'); // per metre
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "pHYs", density);
    put_chunk(png, "IDAT",
              qCompress(rows, 3).mid(4)); // level 3; past the length Qt puts before the zlib stream
    put_chunk(png, "IEND", QByteArray());
    return png;
}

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
    // One clip for the whole picture: a PDF writes every change of the painter's state.
    painter_.save();
    painter_.setClipRect(QRectF(origin_, visible_ * scale_), Qt::IntersectClip);
}

PainterCanvas::~PainterCanvas() {
    painter_.restore();
}

QPointF PainterCanvas::at(double x, double y) const {
    return origin_ + QPointF(x, y) * scale_;
}

void PainterCanvas::clear() {
    painter_.fillRect(QRectF(origin_, visible_ * scale_), Qt::white);
}

void PainterCanvas::set_font_size(double points) {
    if (points > 0 && points * font_scale_ != font_.pointSizeF()) {
        font_.setPointSizeF(points * font_scale_);
        font_changed_ = true;
    }
}

void PainterCanvas::set_underline(bool on) {
    if (on != font_.underline()) {
        font_.setUnderline(on);
        font_changed_ = true;
    }
}

// The white point only places the text; on a white picture it shows nothing.
void PainterCanvas::point(double x, double y) {
    text_position_ = QPointF(x, y);
}

void PainterCanvas::use_pen(bool for_lines) {
    if (pen_set_ && pen_for_lines_ == for_lines)
        return;
    painter_.setPen(for_lines ? QPen(Qt::black, line_twips * scale_, Qt::SolidLine, Qt::SquareCap)
                              : QPen(Qt::black));
    pen_set_ = true;
    pen_for_lines_ = for_lines;
}

void PainterCanvas::print(const std::string &text) {
    if (text.empty())
        return;
    if (font_changed_) {
        QFont font = device_font(font_, *painter_.device());
        painter_.setFont(font);
        ascent_ = QFontMetricsF(font, painter_.device()).ascent();
        font_changed_ = false;
    }
    use_pen(false);
    // drawText places the baseline; the text position is the top of the line box.
    QPointF top_left = at(text_position_.x(), text_position_.y());
    painter_.drawText(QPointF(top_left.x(), top_left.y() + ascent_), QString::fromStdString(to_utf8(text)));
}

void PainterCanvas::line(double x1, double y1, double x2, double y2) {
    use_pen(true);
    // A screen line covers the pixels from its coordinate on, so its middle is half a pixel on.
    double half = line_twips / 2;
    painter_.drawLine(at(x1 + half, y1 + half), at(x2 + half, y2 + half));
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
    return grey_png(image, dots_per_metre);
}

} // namespace varitask
