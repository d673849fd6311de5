#pragma once
// Scans as files: a PDF of scanned pages written by hand (each page one JPEG image), as a
// scanner's PDF is; a fax's TIFF of black-and-white pages.

#include <opencv2/core.hpp>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace varitask::testing {

/// Rows of samples (`line` bytes each, `bpp` bytes a pixel) as a PNG stores them: each led by its
/// filter `filter_of(row)` and filtered by it (0 none, 1 left, 2 above, 3 their mean, 4 the nearest
/// of left, above and above-left).
inline std::string png_filtered_rows(const std::uint8_t *samples, int height, std::size_t line, int bpp,
                                     const std::function<int(int)> &filter_of) {
    const std::size_t pixel = static_cast<std::size_t>(bpp);
    std::string rows;
    for (int y = 0; y < height; ++y) {
        const int filter = filter_of(y);
        rows += static_cast<char>(filter);
        const std::uint8_t *row = samples + static_cast<std::size_t>(y) * line;
        const std::uint8_t *above = y > 0 ? row - line : nullptr;
        for (std::size_t x = 0; x < line; ++x) {
            const int left = x >= pixel ? row[x - pixel] : 0, up = above ? above[x] : 0,
                      corner = x >= pixel && above ? above[x - pixel] : 0;
            const int guess = left + up - corner, to_left = std::abs(guess - left),
                      to_up = std::abs(guess - up), to_corner = std::abs(guess - corner);
            const int nearest = to_left <= to_up && to_left <= to_corner ? left
                                : to_up <= to_corner                     ? up
                                                                         : corner;
            const int predicted[] = {0, left, up, (left + up) / 2, nearest};
            rows += static_cast<char>((row[x] - predicted[filter]) & 0xFF);
        }
    }
    return rows;
}

/// One page of a hand-written PDF: its box, what it draws, and the one image it may name (/Im).
struct PdfPageParts {
    double width_pt = 0, height_pt = 0;
    std::string content;    ///< the page's drawing, e.g. "q 595 0 0 842 0 0 cm /Im Do Q"
    std::string page_extra; ///< more of the page's dictionary, e.g. "/Rotate 90"
    std::string resources;  ///< more of its resources, e.g. "/ExtGState << /Half << /ca 0.5 >> >>"
    std::string image_dict; ///< the image's dictionary but its length, e.g. "/Width 10 /Height 10 ..."
    std::string image;      ///< the image's stream as stored
};

/// A PDF of the pages, each with the standard font /F1 among its resources for text.
inline std::string pdf_of_pages(const std::vector<PdfPageParts> &pages) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string &body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(4 + 3 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PdfPageParts &p = pages[i];
        const std::size_t n = 4 + 3 * i;
        char box[64];
        std::snprintf(box, sizeof box, "%.3f %.3f", p.width_pt, p.height_pt);
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(box) + "] " + p.page_extra +
               " /Resources << " + p.resources + " /Font << /F1 3 0 R >> /XObject << /Im " +
               std::to_string(n + 2) + " 0 R >> >> /Contents " + std::to_string(n + 1) + " 0 R >>");
        object("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content +
               "\nendstream");
        object("<< /Type /XObject /Subtype /Image " + p.image_dict + " /Length " +
               std::to_string(p.image.size()) + " >>\nstream\n" + p.image + "\nendstream");
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

/// One page of a scanned PDF: the JPEG bytes of its image and the image's size in pixels.
struct PdfScanPage {
    std::string jpeg;
    int width = 0, height = 0;
};

/// A PDF whose pages are A4 (or the images' shape) each showing its image over the whole page;
/// `colour`: the images are colour JPEGs (three components), not grey ones.
inline std::string scanned_pdf(const std::vector<PdfScanPage> &pages, bool colour = false) {
    std::vector<PdfPageParts> parts;
    for (const PdfScanPage &p : pages) {
        const bool landscape = p.width > p.height;
        const double w = landscape ? 841.89 : 595.28, h = landscape ? 595.28 : 841.89;
        char place[64];
        std::snprintf(place, sizeof place, "q %.2f 0 0 %.2f 0 0 cm /Im Do Q", w, h);
        parts.push_back({w, h, place, "", "",
                         "/Width " + std::to_string(p.width) + " /Height " + std::to_string(p.height) +
                             " /ColorSpace " + (colour ? "/DeviceRGB" : "/DeviceGray") +
                             " /BitsPerComponent 8 /Filter /DCTDecode",
                         p.jpeg});
    }
    return pdf_of_pages(parts);
}

/// The grey pages in black and white (below 128 black) as one TIFF of 1-bit pages at 200 dpi,
/// compressed as a fax machine does (CCITT group 4, black the ones), written through `file`.
inline std::string fax_tiff(const std::vector<cv::Mat> &pages, const std::filesystem::path &file) {
    TIFF *tiff = TIFFOpen(file.string().c_str(), "w");
    if (tiff == nullptr)
        return {};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const cv::Mat &page = pages[i];
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.cols));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.rows));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.rows));
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 200.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 200.0f);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<std::uint16_t>(i),
                     static_cast<std::uint16_t>(pages.size()));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(page.cols + 7) / 8);
        for (int y = 0; y < page.rows; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < page.cols; ++x)
                if (page.at<std::uint8_t>(y, x) < 128)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace varitask::testing
