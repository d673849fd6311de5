#pragma once

#include <QImage>

#include <string>

namespace varitask {

/// The image as a BMP file: 24 bits a pixel, uncompressed, the bottom row first, each row padded
/// with zeros to four bytes, the image's dots per metre as its resolution (2834, 72 dots per
/// inch, where it has none). Any format is written as its RGB colours; alpha is dropped.
std::string encode_bmp(const QImage &image);

} // namespace varitask
