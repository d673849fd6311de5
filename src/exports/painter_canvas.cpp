#include "exports/painter_canvas.h"

#include "core/cp1251.h"
#include "exports/fonts.h"
#include "platform/gui_app.h"
#include "platform/program_fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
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
    font_ = program_font(program_fonts().serif);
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

Drawing radicals_cleared(const Drawing &drawing) {
    struct Piece {
        double y, size;
        double x;
        std::size_t point; ///< the op that placed it
    };
    Drawing out = drawing;
    std::vector<Piece> pieces;
    double x = 0, y = 0, size = 12;
    std::size_t point = 0;
    for (std::size_t i = 0; i < drawing.ops.size(); ++i) {
        const DrawOp &op = drawing.ops[i];
        if (op.kind == DrawOp::Kind::point)
            x = op.x1, y = op.y1, point = i;
        else if (op.kind == DrawOp::Kind::font_size)
            size = op.x1;
        else if (op.kind == DrawOp::Kind::print && op.text.find_first_not_of(' ') != std::string::npos)
            pieces.push_back({y, size, x, point});
    }
    // The long stroke of the sign ends where the radicand begins: on paper it runs into a slanted
    // first character. The radicand moves right by this much, and the bar with it.
    const double gap = 30;
    auto near = [](double a, double b) { return std::abs(a - b) < 1; };
    // The top of a text's characters below the top of its line box: a fifth of its size (twips).
    auto glyph_top = [](const Piece &p) { return p.y + 4 * p.size; };
    const double line_height = 420;
    for (std::size_t b = 0; b < drawing.ops.size(); ++b) {
        const DrawOp &bar = drawing.ops[b];
        if (bar.kind != DrawOp::Kind::line || !near(bar.y1, bar.y2))
            continue;
        double x1 = std::min(bar.x1, bar.x2), x2 = std::max(bar.x1, bar.x2), bar_y = bar.y1;
        bool root = false;
        for (const DrawOp &s : drawing.ops)
            if (s.kind == DrawOp::Kind::line && !near(s.y1, s.y2) &&
                ((near(s.x1, x1) && near(s.y1, bar_y)) || (near(s.x2, x1) && near(s.y2, bar_y))))
                root = true;
        if (!root)
            continue;
        // The radicand: the texts under the bar. The bar keeps over its highest character the room
        // it has over the radicand's largest text.
        const Piece *base = nullptr;
        std::vector<const Piece *> under;
        for (const Piece &p : pieces)
            if (p.x >= x1 - 1 && p.x < x2 && p.y >= bar_y - line_height / 2 &&
                p.y < bar_y + line_height / 2) {
                under.push_back(&p);
                if (base == nullptr || p.size > base->size)
                    base = &p;
            }
        if (base == nullptr)
            continue;
        for (const Piece *p : under)
            out.ops[p->point].x1 = drawing.ops[p->point].x1 + gap;
        out.ops[b].x1 = bar.x1 == x2 ? x2 + gap : bar.x1;
        out.ops[b].x2 = bar.x2 == x2 ? x2 + gap : bar.x2;
        double room = glyph_top(*base) - bar_y, wanted = bar_y;
        for (const Piece *p : under)
            wanted = std::min(wanted, glyph_top(*p) - room);
        if (wanted > bar_y - 1 || bar_y - wanted > line_height / 2)
            continue;
        // The bar and the strokes that meet it go up together.
        for (DrawOp &op : out.ops) {
            if (op.kind != DrawOp::Kind::line)
                continue;
            for (double *end_y : {&op.y1, &op.y2}) {
                double end_x = end_y == &op.y1 ? op.x1 : op.x2;
                if (near(*end_y, bar_y) && end_x >= x1 - 1 && end_x <= x2 + gap + 1)
                    *end_y = wanted;
            }
        }
    }
    return out;
}

Drawing on_the_axis(const Drawing &drawing) {
    auto near = [](double a, double b) { return std::abs(a - b) < 1; };
    // The fraction bars (horizontal strokes that no root's stroke meets) and the roots' spans.
    std::vector<std::pair<double, double>> bars, roots; // x1, x2
    double axis = 0;
    bool has_fraction = false;
    for (const DrawOp &bar : drawing.ops) {
        if (bar.kind != DrawOp::Kind::line || !near(bar.y1, bar.y2))
            continue;
        double x1 = std::min(bar.x1, bar.x2), x2 = std::max(bar.x1, bar.x2);
        bool root = false;
        for (const DrawOp &s : drawing.ops)
            if (s.kind == DrawOp::Kind::line && !near(s.y1, s.y2) &&
                ((near(s.x1, x1) && near(s.y1, bar.y1)) || (near(s.x2, x1) && near(s.y2, bar.y1))))
                root = true;
        (root ? roots : bars).emplace_back(x1, x2);
        if (!root && !has_fraction) {
            axis = bar.y1;
            has_fraction = true;
        }
    }
    Drawing out = drawing;
    if (!has_fraction)
        return out;
    auto inside = [](const std::vector<std::pair<double, double>> &spans, double x) {
        for (const auto &[x1, x2] : spans)
            if (x >= x1 - 1 && x < x2)
                return true;
        return false;
    };
    // The texts between and beside the fractions (signs, whole elements) stand with their "="
    // centred on the bars' line: the centre of a sign lies about half an em under its line's top.
    double size = 12, base = 0;
    std::size_t point = 0;
    bool have_point = false;
    for (std::size_t i = 0; i < drawing.ops.size(); ++i)
        if (drawing.ops[i].kind == DrawOp::Kind::font_size)
            base = std::max(base, drawing.ops[i].x1);
    double delta = 0;
    for (std::size_t i = 0; i < drawing.ops.size(); ++i) {
        const DrawOp &op = drawing.ops[i];
        if (op.kind == DrawOp::Kind::font_size) {
            size = op.x1;
        } else if (op.kind == DrawOp::Kind::point) {
            point = i;
            have_point = true;
        } else if (op.kind == DrawOp::Kind::print && have_point &&
                   op.text.find_first_not_of(' ') != std::string::npos) {
            const DrawOp &at = drawing.ops[point];
            if (inside(bars, at.x1) || inside(roots, at.x1))
                continue;
            if (size >= base - 0.5)
                delta = axis - 0.525 * size * 20 - at.y1; // a smaller text (an exponent) follows its base
            if (std::abs(delta) < 60)
                out.ops[point].y1 = at.y1 + delta;
        }
    }
    return out;
}

void draw_picture(QPainter &painter, const PictureFile &picture, QPointF origin, double units_per_twip) {
    PainterCanvas canvas(painter, origin, units_per_twip, picture_twips(picture));
    // On paper and on the web the root's bar clears an exponent under it and the signs and whole
    // elements stand on the fractions' axis (the BMP keeps its layout).
    replay(on_the_axis(radicals_cleared(picture.drawing)), canvas);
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
