// Draws the pictures the window ships with into a data folder: the start page's background
// fon.JPG and the pictures of the preview buttons, of Command6 and of the window.
//   draw_pictures DATA_DIR
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

/// Pale squared paper, as in a school exercise book; it tiles without a seam.
QImage background() {
    const int width = 640, height = 480, cell = 20;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor("#f7f9fc"));
    QPainter p(&image);
    p.setPen(QPen(QColor("#e2eaf4"), 1));
    for (int x = 0; x < width; x += cell)
        p.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += cell)
        p.drawLine(0, y, width, y);
    return image;
}

/// A rounded arrow pointing right, in a 64 x 48 picture; the others are this one turned.
QImage arrow(int degrees) {
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(32, 24);
    p.rotate(degrees);
    QPainterPath path;
    path.moveTo(-22, -7);
    path.lineTo(2, -7);
    path.lineTo(2, -17);
    path.lineTo(24, 0);
    path.lineTo(2, 17);
    path.lineTo(2, 7);
    path.lineTo(-22, 7);
    path.closeSubpath();
    QLinearGradient fill(0, -17, 0, 17);
    fill.setColorAt(0, QColor("#5b9be0"));
    fill.setColorAt(1, QColor("#2c66b0"));
    p.setPen(QPen(QColor("#1f4f8f"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    return image;
}

/// Two chevrons pointing down (show the extra panel) or up (hide it), 48 x 48.
QImage chevrons(bool down) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!down) {
        p.translate(0, 48);
        p.scale(1, -1);
    }
    p.setPen(QPen(QColor("#2c66b0"), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int y : {10, 24}) {
        QPainterPath chevron;
        chevron.moveTo(10, y);
        chevron.lineTo(24, y + 12);
        chevron.lineTo(38, y);
        p.drawPath(chevron);
    }
    return image;
}

/// The window's picture: a test sheet with lines and a tick.
QImage sheet() {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#1f4f8f"), 2));
    p.setBrush(QColor("#ffffff"));
    p.drawRoundedRect(QRectF(10, 4, 44, 56), 5, 5);
    p.setPen(QPen(QColor("#9db6d6"), 3, Qt::SolidLine, Qt::RoundCap));
    for (int y : {16, 26, 36})
        p.drawLine(18, y, 46, y);
    p.setPen(QPen(QColor("#2e9e4f"), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(20, 46);
    tick.lineTo(28, 53);
    tick.lineTo(44, 38);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return image;
}

bool save(const QImage &image, const QString &path, const char *format, int quality = -1) {
    if (image.save(path, format, quality))
        return true;
    std::fprintf(stderr, "draw_pictures: %s cannot be written\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures DATA_DIR\n");
        return 2;
    }
    QDir data(QString::fromLocal8Bit(argv[1]));
    data.mkpath("pictures");
    bool ok = save(background(), data.filePath("fon.JPG"), "JPG", 92);
    ok &= save(arrow(180), data.filePath("pictures/previous.png"), "PNG");
    ok &= save(arrow(0), data.filePath("pictures/next.png"), "PNG");
    ok &= save(chevrons(true), data.filePath("pictures/panel_open.png"), "PNG");
    ok &= save(chevrons(false), data.filePath("pictures/panel_close.png"), "PNG");
    ok &= save(sheet(), data.filePath("pictures/varitask.png"), "PNG");
    return ok ? 0 : 1;
}
