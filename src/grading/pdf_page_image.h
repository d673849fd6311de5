#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <optional>
#include <string>

namespace varitask {

/// The one image a scanned PDF page is: how it is coded and how it lies on the page.
struct PdfPageImage {
    /// The image's own JPEG bytes (empty when the image is not a JPEG alone).
    std::string jpeg;
    /// Or its 8-bit samples deflated as stored (FlateDecode the only filter), each row led by its
    /// PNG filter byte when `png_rows` (a PNG predictor): inflated by the caller.
    std::string deflated;
    bool png_rows = false;
    /// Otherwise its samples, decoded: 8 bits, one channel (grey) or three (red, green, blue); a
    /// 1-bit image comes as 0 and 255.
    cv::Mat samples;
    int width = 0, height = 0, components = 0;
    /// How the image's rows and columns lie on the page drawn upright: `transposed` when its
    /// rows run down the page (the image turned a quarter), then the page's rows and columns of
    /// the (transposed) image reversed when flipped.
    bool transposed = false, flip_rows = false, flip_cols = false;
    /// The size the image is drawn at, in points across and down the upright page.
    double across_pt = 0, down_pt = 0;
};

/// A PDF's pages looked at through the PDF library's own interpreter of their drawing, for the
/// pages that are one image and nothing else. One thread at a time.
class PdfImagePages {
public:
    explicit PdfImagePages(const std::string &bytes);
    ~PdfImagePages();
    PdfImagePages(const PdfImagePages &) = delete;
    PdfImagePages &operator=(const PdfImagePages &) = delete;

    /// The image page `index` (0-based) is, when all that page draws is one image over the whole
    /// of it, placed square to the page (turned by quarters or flipped at most), grey or colour
    /// (8 bits, or 1 bit of grey), without a mask, a decode array, transparency or anything over
    /// it (text drawn invisibly, as a scanner's recognised text is, draws nothing), at most
    /// `max_pixels`, and its own resolution from `min_dpi` to `max_dpi`. Empty for any other page,
    /// which is then drawn as a whole.
    std::optional<PdfPageImage> sole_image(int index, long long max_pixels, double min_dpi, double max_dpi);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace varitask
