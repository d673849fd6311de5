// Scans in: images (PNG, JPEG, TIFF with all its pages, BMP) and scanned PDFs, every page grey, with the size of an
// image checked from its header before it is decoded.
#include "grading/scan_input.h"

#include "core/files.h"
#include "core/refused.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>

namespace varitask {
namespace {

std::uint32_t be32(const std::string &b, std::size_t at) {
    if (at + 4 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

std::uint32_t be16(const std::string &b, std::size_t at) {
    if (at + 2 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1]));
}

std::uint32_t le32(const std::string &b, std::size_t at) {
    if (at + 4 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

struct Size {
    std::int64_t width = 0, height = 0;
};

/// A JPEG's size from its frame header; empty when the header is not there.
std::optional<Size> jpeg_size(const std::string &b) {
    std::size_t at = 2;
    while (at + 9 < b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF)
            return std::nullopt;
        unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return Size{be16(b, at + 7), be16(b, at + 5)};
        at += 2 + be16(b, at + 2);
    }
    return std::nullopt;
}

/// A TIFF's size from its first directory; empty when it cannot be read.
std::optional<Size> tiff_size(const std::string &b) {
    const bool little = b[0] == 'I';
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        if (at + 2 > b.size())
            return 0;
        auto lo = static_cast<unsigned char>(b[at]), hi = static_cast<unsigned char>(b[at + 1]);
        return little ? lo | hi << 8 : lo << 8 | hi;
    };
    auto u32 = [&](std::size_t at) { return little ? le32(b, at) : be32(b, at); };
    std::size_t dir = u32(4);
    if (dir + 2 > b.size())
        return std::nullopt;
    Size s;
    std::uint32_t entries = u16(dir);
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::size_t e = dir + 2 + 12 * static_cast<std::size_t>(i);
        if (e + 12 > b.size())
            return std::nullopt;
        std::uint32_t tag = u16(e), type = u16(e + 2);
        std::uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256)
            s.width = value;
        if (tag == 257)
            s.height = value;
    }
    if (s.width == 0 || s.height == 0)
        return std::nullopt;
    return s;
}

/// The size an image's header claims; refused when the header cannot be read.
Size image_size(const std::string &b, ScanKind kind) {
    std::optional<Size> s;
    switch (kind) {
    case ScanKind::png:
        if (b.size() >= 24 && b.compare(12, 4, "IHDR") == 0)
            s = Size{be32(b, 16), be32(b, 20)};
        break;
    case ScanKind::jpeg:
        s = jpeg_size(b);
        break;
    case ScanKind::tiff:
        s = tiff_size(b);
        break;
    case ScanKind::bmp:
        if (b.size() >= 26)
            s = Size{static_cast<std::int32_t>(le32(b, 18)), std::abs(static_cast<std::int32_t>(le32(b, 22)))};
        break;
    default:
        break;
    }
    if (!s || s->width <= 0 || s->height <= 0)
        throw Refused("is a damaged image: its header gives no size");
    return *s;
}

/// A file cut short: a JPEG without its end marker, a PNG without its end chunk.
bool truncated(const std::string &b, ScanKind kind) {
    if (kind == ScanKind::jpeg) {
        std::size_t end = b.find_last_not_of('\0');
        return end == std::string::npos || end < 1 || static_cast<unsigned char>(b[end]) != 0xD9 ||
               static_cast<unsigned char>(b[end - 1]) != 0xFF;
    }
    if (kind == ScanKind::png)
        return b.size() < 12 || b.compare(b.size() - 8, 4, "IEND") != 0;
    return false;
}

void silent(const std::string &, void *) {}

void read_pdf_pages(const std::string &bytes, const std::function<void(ScanPage &)> &each) {
    poppler::set_debug_error_function(silent, nullptr);
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw Refused("is too large a PDF");
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!doc)
        throw Refused("is a PDF that cannot be read (damaged or truncated)");
    if (doc->is_locked())
        throw Refused("is a PDF locked with a password");
    const int count = doc->pages();
    if (count <= 0)
        throw Refused("is a PDF with no pages");
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    for (int i = 0; i < count; ++i) {
        ScanPage page;
        page.page = i + 1;
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        if (!p) {
            page.error = "cannot be read";
            each(page);
            continue;
        }
        poppler::rectf box = p->page_rect();
        double dpi = pdf_render_dpi;
        double pixels = box.width() * box.height() / (72.0 * 72.0) * dpi * dpi;
        if (pixels > static_cast<double>(max_scan_pixels))
            dpi *= std::sqrt(static_cast<double>(max_scan_pixels) / pixels);
        if (box.width() <= 0 || box.height() <= 0 || dpi < 100) {
            page.error = "is too large a page (at most " + std::to_string(max_scan_pixels / 1'000'000) +
                         " million pixels at 100 dpi)";
            each(page);
            continue;
        }
        poppler::image img = renderer.render_page(p.get(), dpi, dpi);
        if (!img.is_valid() || img.format() != poppler::image::format_gray8) {
            page.error = "cannot be rendered";
            each(page);
            continue;
        }
        cv::Mat view(img.height(), img.width(), CV_8UC1, const_cast<char *>(img.const_data()),
                     static_cast<std::size_t>(img.bytes_per_row()));
        page.grey = view.clone();
        page.dpi = dpi;
        each(page);
    }
}

/// An image in grey; transparent parts read as the white paper under them.
cv::Mat grey_of(QImage image) {
    if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                int a = qAlpha(line[x]);
                auto over_white = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                line[x] = qRgb(over_white(qRed(line[x])), over_white(qGreen(line[x])), over_white(qBlue(line[x])));
            }
        }
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat grey(image.height(), image.width(), CV_8UC1);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width(), grey.ptr<std::uint8_t>(y));
    return grey;
}

/// Every image of an image file in grey, decoded by Qt's image readers: one for most files, each
/// page of a multi-page TIFF (a school scanner's feeder writes one file for the pile). A page
/// larger than max_scan_pixels or that cannot be decoded comes with its error; refused when the
/// file's only image cannot be decoded. (Qt's readers rather than OpenCV's codecs: those bring a
/// hundred libraries that every start of the program would load, grading or not.)
void read_image_pages(const std::string &bytes, ScanKind kind, const std::function<void(ScanPage &)> &each) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const char *format = kind == ScanKind::png ? "png" : kind == ScanKind::jpeg ? "jpeg" : kind == ScanKind::tiff ? "tiff" : "bmp";
    if (!QImageReader::supportedImageFormats().contains(format))
        throw Refused(std::string("is a ") + (kind == ScanKind::tiff ? "TIFF" : format) +
                      " image, and this installation has no reader for it (the package qt6-image-formats-plugins)");
    QImageReader reader(&buffer, format);
    // The first size was checked from the header, each further page's is checked from its own; a
    // colour image of max_scan_pixels takes four bytes each.
    QImageReader::setAllocationLimit(static_cast<int>(max_scan_pixels * 4 / (1 << 20)) + 1);
    const int count = kind == ScanKind::tiff ? std::max(1, reader.imageCount()) : 1;
    for (int i = 0; i < count; ++i) {
        ScanPage page;
        page.page = i + 1;
        if (i > 0 && !reader.jumpToImage(i)) {
            page.error = "cannot be read (the file's pages end early)";
            each(page);
            return;
        }
        const QSize size = reader.size();
        if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > max_scan_pixels) {
            page.error = "is too large an image (" + std::to_string(size.width()) + " × " +
                         std::to_string(size.height()) + " pixels; at most " +
                         std::to_string(max_scan_pixels / 1'000'000) + " million)";
            each(page);
            continue;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            if (count == 1)
                throw Refused("is a damaged image that cannot be decoded");
            page.error = "is a damaged image that cannot be decoded";
        } else {
            page.grey = grey_of(std::move(image));
        }
        each(page);
    }
}

} // namespace

ScanKind scan_kind(const std::string &b) {
    if (b.rfind("\x89PNG\r\n\x1a\n", 0) == 0)
        return ScanKind::png;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
        static_cast<unsigned char>(b[2]) == 0xFF)
        return ScanKind::jpeg;
    if (b.rfind("II*\0", 0) == 0 || b.rfind(std::string("MM\0*", 4), 0) == 0)
        return ScanKind::tiff;
    if (b.rfind("BM", 0) == 0)
        return ScanKind::bmp;
    if (b.find("%PDF-") < 1024)
        return ScanKind::pdf;
    return ScanKind::unknown;
}

std::vector<std::filesystem::path> scan_files(const std::vector<std::string> &names) {
    std::vector<std::filesystem::path> files;
    for (const std::string &name : names) {
        std::filesystem::path p(name);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            std::vector<std::filesystem::path> inside;
            for (const auto &entry : std::filesystem::directory_iterator(p, ec)) {
                std::string ext = entry.path().extension().string();
                std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
                if (entry.is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tif" ||
                                                ext == ".tiff" || ext == ".bmp" || ext == ".pdf"))
                    inside.push_back(entry.path());
            }
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (std::filesystem::exists(p, ec)) {
            files.push_back(p);
        } else {
            throw Refused("the scan " + shown(p) + " does not exist");
        }
    }
    return files;
}

std::string read_scan_bytes(const std::filesystem::path &file) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        throw Refused("the scan " + shown(file) + " cannot be read: " + ec.message());
    if (size == 0)
        throw Refused("the scan " + shown(file) + " is empty");
    if (size > max_scan_bytes)
        throw Refused("the scan " + shown(file) + " is larger than " + std::to_string(max_scan_bytes >> 20) +
                      " MB");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw Refused("the scan " + shown(file) + " cannot be read");
    return bytes;
}

void read_scan_pages(const std::string &bytes, const std::function<void(ScanPage &)> &each) {
    ScanKind kind = scan_kind(bytes);
    if (kind == ScanKind::unknown)
        throw Refused("is neither an image (PNG, JPEG, TIFF, BMP) nor a PDF");
    if (kind == ScanKind::pdf) {
        read_pdf_pages(bytes, each);
        return;
    }
    Size size = image_size(bytes, kind);
    if (size.width * size.height > max_scan_pixels)
        throw Refused("is too large an image (" + std::to_string(size.width) + " × " + std::to_string(size.height) +
                      " pixels; at most " + std::to_string(max_scan_pixels / 1'000'000) + " million)");
    if (truncated(bytes, kind))
        throw Refused("is a truncated image (its end is missing)");
    read_image_pages(bytes, kind, each);
}

std::string content_hash(const std::string &bytes) {
    QByteArray hash = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                               QCryptographicHash::Sha256);
    return hash.toHex().toStdString();
}

} // namespace varitask
