#include "platform/canvas_qt.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"
#include "platform/bmp_image.h"
#include "platform/gui_app.h"
#include "platform/program_fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

namespace varitask {
namespace {

constexpr int dots_per_metre = 3780; // 96 dots per inch: 12 points are 16 pixels
constexpr int largest_side = 32767;  // pixels; beyond this a picture is refused, not allocated

int pixel(double twips) {
    return twips_to_pixels(twips);
}

// The resolution must be set before text is drawn, since Qt derives the pixel size of a
// point-sized font from it. The fill is needed because a new QImage holds undefined pixels.
QImage white_image(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(Qt::white);
    return image;
}

} // namespace

struct QtCanvas::Impl {
    QImage image = white_image(pixel(width_twips), pixel(height_twips));
    QFont font;
    QPointF text_position; // twips
};

QtCanvas::QtCanvas() {
    ensure_gui_application();
    impl_ = std::make_unique<Impl>();
    impl_->font = program_font(formula_family());
    impl_->font.setBold(true);
    impl_->font.setItalic(true);
    impl_->font.setPointSizeF(12);
}

// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
QtCanvas::~QtCanvas() = default;

void QtCanvas::clear() {
    impl_->image.fill(Qt::white);
}

// A size of zero or less is ignored and the former size stays.
void QtCanvas::set_font_size(double points) {
    if (points > 0)
        impl_->font.setPointSizeF(points);
}

void QtCanvas::set_underline(bool on) {
    impl_->font.setUnderline(on);
}

// Moves the text position even when the point lies outside the image; only the white pixel needs a
// valid place.
void QtCanvas::point(double x, double y) {
    impl_->text_position = QPointF(x, y);
    int px = pixel(x), py = pixel(y);
    if (impl_->image.valid(px, py))
        impl_->image.setPixel(px, py, qRgb(255, 255, 255));
}

void QtCanvas::print(const std::string &text) {
    if (text.empty())
        return;
    QPainter painter(&impl_->image);
    painter.setFont(impl_->font);
    painter.setPen(Qt::black);
    // drawText places the baseline; the text position is the top of the line box.
    QFontMetricsF metrics(impl_->font, &impl_->image);
    QPointF top_left = impl_->text_position / twips_per_pixel;
    painter.drawText(QPointF(top_left.x(), top_left.y() + metrics.ascent()),
                     QString::fromStdString(to_utf8(text)));
}

void QtCanvas::line(double x1, double y1, double x2, double y2) {
    QPainter painter(&impl_->image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0)); // cosmetic: one pixel wide
    painter.drawLine(QPoint(pixel(x1), pixel(y1)), QPoint(pixel(x2), pixel(y2)));
}

void QtCanvas::save(const std::filesystem::path &path) {
    write_file_atomically(path, encode_bmp(impl_->image));
}

void QtCanvas::save_part(const std::filesystem::path &path, double width, double height) {
    write_file_atomically(path, part_bytes(path, width, height));
}

std::string QtCanvas::bmp_bytes(double width, double height) {
    if (width == 0 && height == 0)
        return encode_bmp(impl_->image);
    return part_bytes("", width, height);
}

std::string QtCanvas::part_bytes(const std::filesystem::path &path, double width, double height) {
    int w = std::max(1, pixel(width)), h = std::max(1, pixel(height));
    if (w > largest_side || h > largest_side)
        throw Refused("the picture " + shown(path) + " would be " + std::to_string(w) + " x " +
                      std::to_string(h) + " pixels, more than a picture can hold");
    QImage part = white_image(w, h);
    {
        QPainter painter(&part);
        painter.drawImage(QPoint(0, 0), impl_->image);
    }
    return encode_bmp(part);
}

std::string QtCanvas::font_family() const {
    return QFontInfo(impl_->font).family().toStdString();
}

} // namespace varitask
