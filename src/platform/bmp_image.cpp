#include "platform/bmp_image.h"

#include <cstdint>

namespace varitask {
namespace {

constexpr std::uint32_t file_header_size = 14, info_header_size = 40;
constexpr int unset_dots_per_metre = 2834;

void put16(std::string &out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string &out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

} // namespace

std::string encode_bmp(const QImage &source) {
    QImage image = source;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto width = static_cast<std::uint32_t>(image.width()),
         height = static_cast<std::uint32_t>(image.height());
    std::uint32_t row_bytes = (width * 24 + 31) / 32 * 4;
    std::uint32_t pixels_size = row_bytes * height;
    std::uint32_t offset = file_header_size + info_header_size;
    auto density = [](int dots) {
        return static_cast<std::uint32_t>(dots != 0 ? dots : unset_dots_per_metre);
    };

    std::string out;
    out.reserve(offset + pixels_size);
    out += "BM";
    put32(out, offset + pixels_size);
    put32(out, 0); // reserved
    put32(out, offset);
    put32(out, info_header_size);
    put32(out, width);
    put32(out, height); // positive: the bottom row comes first
    put16(out, 1);      // planes
    put16(out, 24);     // bits a pixel
    put32(out, 0);      // no compression
    put32(out, pixels_size);
    put32(out, density(image.dotsPerMeterX()));
    put32(out, density(image.dotsPerMeterY()));
    put32(out, 0); // colours used: no table
    put32(out, 0); // important colours
    std::string row(row_bytes, '\0');
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *pixel = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        char *b = row.data();
        for (std::uint32_t x = 0; x < width; ++x, ++pixel) {
            *b++ = static_cast<char>(qBlue(*pixel));
            *b++ = static_cast<char>(qGreen(*pixel));
            *b++ = static_cast<char>(qRed(*pixel));
        }
        out += row;
    }
    return out;
}

} // namespace varitask
