#pragma once
// Scan files as scanners and fax machines write them: a PDF whose pages are JPEG images, and a
// baseline TIFF (uncompressed) of one or more pages, 8-bit grey or 1-bit.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace outside {

/// A PDF of JPEG pages (grey or colour images), each page the image's size at `dpi`.
std::string pdf_of_jpegs(const std::vector<cv::Mat> &pages, double dpi, int quality);

/// A TIFF of grey pages (CV_8U); `one_bit` writes them black and white (below 128 black).
std::string tiff_of(const std::vector<cv::Mat> &pages, double dpi, bool one_bit);

} // namespace outside
