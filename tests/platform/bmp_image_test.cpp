#include "platform/bmp_image.h"

#include "platform/gui_app.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace varitask {
namespace {

std::string qt_bmp(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return bytes.toStdString();
}

QImage speckled(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    unsigned state = 29;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, qRgba(state >> 24, state >> 16 & 0xff, state >> 8 & 0xff, 255));
        }
    return image;
}

// Every row width modulo four (the padding), with and without a resolution, and the formats a
// picture may come in: the same bytes as Qt's own BMP writer.
TEST(BmpImage, SameBytesAsQtsWriter) {
    ensure_gui_application();
    struct Case {
        int width, height, dots_per_metre;
        QImage::Format format;
    };
    for (const Case &c : {Case{1, 1, 3780, QImage::Format_RGB32}, Case{2, 3, 3780, QImage::Format_RGB32},
                          Case{3, 2, 0, QImage::Format_RGB32}, Case{4, 5, 3780, QImage::Format_RGB32},
                          Case{705, 89, 3780, QImage::Format_RGB32}, Case{86, 59, 3780, QImage::Format_RGB32},
                          Case{7, 3, 2000, QImage::Format_ARGB32}, Case{5, 4, 3780, QImage::Format_RGB888}}) {
        QImage image = speckled(c.width, c.height, c.format);
        if (c.dots_per_metre != 0) {
            image.setDotsPerMeterX(c.dots_per_metre);
            image.setDotsPerMeterY(c.dots_per_metre);
        }
        std::string expected = qt_bmp(image), ours = encode_bmp(image);
        EXPECT_EQ(ours.size(), expected.size()) << c.width << " x " << c.height;
        EXPECT_TRUE(ours == expected) << c.width << " x " << c.height << " in format " << c.format;
        QImage read = QImage::fromData(QByteArray::fromStdString(ours), "BMP");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.pixel(c.width - 1, 0), image.pixel(c.width - 1, 0));
    }
}

} // namespace
} // namespace varitask
