// Scans in: images (PNG, JPEG, TIFF with all its pages, BMP) and scanned PDFs, every page grey, with the size
// of an image checked from its header before it is decoded.
#include "grading/scan_input.h"

#include "core/files.h"
#include "core/refused.h"
#include "grading/pdf_page_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>

#include <jpeglib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <libdeflate.h>
#include <openssl/evp.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace varitask {
namespace {

// Puts four bytes together with the most significant first, as PNG and big-endian TIFF store them.
// The casts to unsigned char keep a byte above 0x7F from being sign-extended into the higher bits.
std::uint32_t be32(const std::string &b, std::size_t at) {
    // A read past the end gives 0 instead of touching memory outside the string, so a header cut
    // short ends as a zero size, which image_size refuses.
    if (at + 4 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The two-byte counterpart of be32, used for JPEG segment lengths and frame dimensions; 0 past the
// end as well.
std::uint32_t be16(const std::string &b, std::size_t at) {
    if (at + 2 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1]));
}

// Least significant byte first, for BMP headers and for TIFFs that begin with "I".
std::uint32_t le32(const std::string &b, std::size_t at) {
    if (at + 4 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Signed 64-bit fields hold a full unsigned 32-bit value from a PNG or TIFF as well as the signed
// numbers of a BMP, so image_size can test for zero and negative in one place.
struct Size {
    std::int64_t width = 0, height = 0;
};

/// A JPEG's size from its frame header; empty when the header is not there.
std::optional<Size> jpeg_size(const std::string &b) {
    // The first two bytes are the start marker, which has no length field; the segments begin
    // right after it.
    std::size_t at = 2;
    // The width's last byte lies at offset 8 of a frame segment, so this bound lets the body read
    // the whole frame header.
    while (at + 9 < b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF)
            return std::nullopt;
        unsigned marker = static_cast<unsigned char>(b[at + 1]);
        // A marker may be preceded by extra 0xFF fill bytes; stepping one byte at a time finds the
        // last 0xFF before the real marker code.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // The range C0 to CF holds the frame headers except for C4, C8 and CC, which mark other
        // segments. In a frame header the height (offset 5) comes before the width (offset 7).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return Size{be16(b, at + 7), be16(b, at + 5)};
        // The stored length counts its own two bytes but not the marker's two: FF E0 00 10 moves
        // on by 2 + 16 = 18. Skipping whole segments also keeps a thumbnail embedded in one from
        // being taken for the image. Even a length of 0 advances by 2, so the loop ends.
        at += 2 + be16(b, at + 2);
    }
    return std::nullopt;
}

/// A TIFF's size from its first directory; empty when it cannot be read.
std::optional<Size> tiff_size(const std::string &b) {
    // The first letter sets the byte order of every number after it, the directory offset at byte
    // 4 included. scan_kind has already matched the signature, so b[0] exists.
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
        // The directory is a two-byte count followed by entries of 12 bytes: with the directory at
        // 8, entry 0 starts at 10 and entry 1 at 22.
        std::size_t e = dir + 2 + 12 * static_cast<std::size_t>(i);
        if (e + 12 > b.size())
            return std::nullopt;
        std::uint32_t tag = u16(e), type = u16(e + 2);
        // Type 3 is a 16-bit value placed in the first two bytes of the four-byte value field.
        // Read as 32 bits in a big-endian file, a width of 2480 would come out 65536 times too
        // large.
        std::uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        // Tag 256 is the width and 257 the height; either one left at 0 after the loop means no
        // usable size.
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
            // (the height's sign tells the row order; taken in 64 bits, as -2^31 has no 32-bit opposite)
            s = Size{static_cast<std::int32_t>(le32(b, 18)),
                     std::llabs(static_cast<std::int64_t>(static_cast<std::int32_t>(le32(b, 22))))};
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
    // Zero bytes padded after the end marker are tolerated: in FF D9 00 00 the search lands on D9
    // and the byte before it is checked for FF.
    if (kind == ScanKind::jpeg) {
        std::size_t end = b.find_last_not_of('\0');
        return end == std::string::npos || end < 1 || static_cast<unsigned char>(b[end]) != 0xD9 ||
               static_cast<unsigned char>(b[end - 1]) != 0xFF;
    }
    // The closing chunk is 12 bytes, made of length, type and checksum at four bytes each, so its
    // type stands 8 bytes before the end of the file.
    if (kind == ScanKind::png)
        return b.size() < 12 || b.compare(b.size() - 8, 4, "IEND") != 0;
    // TIFF and BMP have no end marker to look for; a cut in one of these is left to the decoder.
    return false;
}

// Takes poppler's own messages and drops them; the caller learns of a failure through Refused or
// through the page's error.
void silent(const std::string &, void *) {}

/// The whole number after `key` in a dictionary's text ("/Width 60000"), or -1.
long long number_after(std::string_view dict, std::string_view key) {
    for (std::size_t at = dict.find(key); at != std::string_view::npos; at = dict.find(key, at + 1)) {
        std::size_t i = at + key.size();
        if (i < dict.size() && std::isalpha(static_cast<unsigned char>(dict[i])))
            continue; // "/Widths"
        while (i < dict.size() && std::isspace(static_cast<unsigned char>(dict[i])))
            ++i;
        long long value = 0;
        std::size_t digits = 0;
        for (; i < dict.size() && std::isdigit(static_cast<unsigned char>(dict[i])) && digits < 12;
             ++i, ++digits)
            value = value * 10 + (dict[i] - '0');
        if (digits > 0)
            return value;
    }
    return -1;
}

/// The pages (1-based, in the file's order of its page objects) that show an image of more pixels
/// than `budget`, as its uncompressed objects declare it, with the image's size; a page whose
/// image is found but not its page comes as page 0. Decoding such an image to draw the page at a
/// scan's resolution costs seconds and gigabytes however small the file (a 60000 x 60000 image
/// is 438 KB compressed): it is refused from its declaration instead.
std::map<int, std::string> oversized_images(const std::string &bytes, long long budget) {
    struct Object {
        std::string number;
        std::string_view text;
    };
    std::vector<Object> objects;
    std::string_view all(bytes);
    // One pass: the next "endobj" and "stream" are looked for again only once passed, and an object
    // ends where the next begins at the latest, so a file of headers without ends costs its length,
    // not its length squared.
    std::size_t end = all.find("endobj"), stream = all.find("stream");
    for (std::size_t at = all.find(" obj"), next = 0; at != std::string_view::npos; at = next) {
        next = all.find(" obj", at + 4);
        if (end < at)
            end = all.find("endobj", at);
        if (stream < at)
            stream = all.find("stream", at);
        // "12 0 obj": the number is the first of the two before " obj".
        std::size_t gen_end = at, gen = all.find_last_not_of("0123456789", gen_end - 1);
        if (gen == std::string_view::npos || gen + 1 == gen_end || all[gen] != ' ')
            continue;
        std::size_t num_start = all.find_last_not_of("0123456789", gen - 1);
        num_start = num_start == std::string_view::npos ? 0 : num_start + 1;
        if (num_start == gen)
            continue;
        std::size_t stop = std::min({end, stream, next});
        if (stop == std::string_view::npos)
            stop = all.size();
        objects.push_back({std::string(all.substr(num_start, gen - num_start)), all.substr(at, stop - at)});
    }
    std::map<int, std::string> found;
    std::vector<std::pair<std::string, std::string>> images; // "12 0 R", its size
    for (const Object &o : objects) {
        if (o.text.find("/Image") == std::string_view::npos)
            continue;
        long long w = number_after(o.text, "/Width"), h = number_after(o.text, "/Height");
        if (w > 0 && h > 0 && (w > budget / h))
            images.emplace_back(o.number + " 0 R", std::to_string(w) + " x " + std::to_string(h));
    }
    if (images.empty())
        return found;
    // Where each is shown: a page names it in its resources, or in a resources or XObject
    // dictionary of its own that names it.
    auto refs_in = [](std::string_view text, std::set<std::string> &into) {
        for (std::size_t at = text.find(" 0 R"); at != std::string_view::npos;
             at = text.find(" 0 R", at + 4)) {
            std::size_t start = at;
            while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
                --start;
            if (start < at)
                into.insert(std::string(text.substr(start, at - start)) + " 0 R");
        }
    };
    std::map<std::string, std::string_view> by_ref;
    for (const Object &o : objects)
        by_ref[o.number + " 0 R"] = o.text;
    int page = 0;
    std::set<std::string> placed;
    for (const Object &o : objects) {
        bool is_page = false;
        for (std::size_t type = o.text.find("/Type"); type != std::string_view::npos;
             type = o.text.find("/Type", type + 1)) {
            std::size_t v = o.text.find_first_not_of(" \r\n\t", type + 5);
            if (v != std::string_view::npos && o.text.compare(v, 5, "/Page") == 0 &&
                (v + 5 >= o.text.size() || !std::isalpha(static_cast<unsigned char>(o.text[v + 5]))))
                is_page = true;
        }
        if (!is_page)
            continue;
        ++page;
        std::set<std::string> named, through;
        refs_in(o.text, named);
        for (const std::string &ref : named)
            if (auto it = by_ref.find(ref);
                it != by_ref.end() && it->second.find("/Image") == std::string_view::npos)
                refs_in(it->second, through);
        named.insert(through.begin(), through.end());
        for (const auto &[ref, size] : images)
            if (named.count(ref)) {
                found.emplace(page, size);
                placed.insert(ref);
            }
    }
    for (const auto &[ref, size] : images)
        if (!placed.count(ref))
            found.emplace(0, size);
    return found;
}

/// The page a PDF page's one image gives (decoded here, turned as it lies on the page), or empty
/// when the image is not one the decoders here take.
std::optional<cv::Mat> page_of_image(const PdfPageImage &image);

/// The least resolution of a PDF page's own image taken as it is (the reading needs 150 dpi; a
/// scanner's "150 dpi" page may be a little less in its points); a coarser one is drawn at
/// pdf_render_dpi.
constexpr double min_image_dpi = 145;
/// The finest resolution of a PDF page's own image taken as it is: a scan's finest (a page of a
/// few points showing millions of pixels is no scanned sheet, and is drawn at pdf_render_dpi).
constexpr double max_image_dpi = 1200;

/// A scanned PDF opened for one thread: the document that draws its pages and the one that looks
/// at what a page draws (made when first asked).
struct PdfDocument {
    std::unique_ptr<poppler::document> shown;
    std::unique_ptr<PdfImagePages> images; // destroyed first: it lives on the library `shown` keeps set up
};

/// A scanned PDF opened: one document for each thread that renders a page at the time, the pages
/// that show too large an image known from the start.
struct PdfPages {
    std::shared_ptr<const std::string> bytes;
    int count = 0;
    std::map<int, std::string> oversized;
    std::mutex lock;
    std::vector<PdfDocument> idle; ///< documents no thread is rendering with

    PdfDocument load() const {
        return {std::unique_ptr<poppler::document>(
                    poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size()))),
                nullptr};
    }

    explicit PdfPages(std::shared_ptr<const std::string> b) : bytes(std::move(b)) {
        static const bool quiet = (poppler::set_debug_error_function(silent, nullptr), true);
        (void)quiet;
        if (bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw Refused("is too large a PDF");
        PdfDocument doc = load();
        if (!doc.shown)
            throw Refused("is a PDF that cannot be read (damaged or truncated)");
        if (doc.shown->is_locked())
            throw Refused("is a PDF locked with a password");
        count = doc.shown->pages();
        if (count <= 0)
            throw Refused("is a PDF with no pages");
        oversized = oversized_images(*bytes, max_pdf_image_pixels);
        if (auto unplaced = oversized.find(0); unplaced != oversized.end())
            throw Refused("is a PDF that holds an image of " + unplaced->second + " pixels, more than " +
                          std::to_string(max_pdf_image_pixels / 1'000'000) +
                          " million a scanned page has; none of its pages is read");
        idle.push_back(std::move(doc));
    }

    ScanPage page(int i) {
        PdfDocument doc;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!idle.empty()) {
                doc = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (!doc.shown)
            doc = load();
        ScanPage page;
        page.page = i + 1;
        if (doc.shown)
            render(doc, page);
        else
            page.error = "cannot be read";
        std::lock_guard<std::mutex> hold(lock);
        if (doc.shown)
            idle.push_back(std::move(doc));
        return page;
    }

    /// The page in grey: a page that is one scanned image is that image, decoded here at its own
    /// resolution; any other is drawn by the library at pdf_render_dpi.
    void render(PdfDocument &doc, ScanPage &page) const {
        std::unique_ptr<poppler::page> p(doc.shown->create_page(page.page - 1));
        if (!p) {
            page.error = "cannot be read";
            return;
        }
        if (auto big = oversized.find(page.page); big != oversized.end()) {
            page.error = "shows an image of " + big->second + " pixels, more than " +
                         std::to_string(max_pdf_image_pixels / 1'000'000) + " million a scanned page has";
            return;
        }
        if (!doc.images)
            doc.images = std::make_unique<PdfImagePages>(*bytes);
        if (std::optional<PdfPageImage> image =
                doc.images->sole_image(page.page - 1, max_scan_pixels, min_image_dpi, max_image_dpi))
            if (std::optional<cv::Mat> grey = page_of_image(*image)) {
                page.dpi =
                    std::sqrt(grey->cols * 72.0 / image->across_pt * (grey->rows * 72.0 / image->down_pt));
                page.grey = std::move(*grey);
                return;
            }
        poppler::rectf box = p->page_rect();
        double dpi = pdf_render_dpi;
        double pixels = box.width() * box.height() / (72.0 * 72.0) * dpi * dpi;
        if (pixels > static_cast<double>(max_scan_pixels))
            dpi *= std::sqrt(static_cast<double>(max_scan_pixels) / pixels);
        if (box.width() <= 0 || box.height() <= 0 || dpi < 100) {
            page.error = "is too large a page (at most " + std::to_string(max_scan_pixels / 1'000'000) +
                         " million pixels at 100 dpi)";
            return;
        }
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        poppler::image img = renderer.render_page(p.get(), dpi, dpi);
        if (!img.is_valid() || img.format() != poppler::image::format_gray8) {
            page.error = "cannot be rendered";
            return;
        }
        cv::Mat view(img.height(), img.width(), CV_8UC1, const_cast<char *>(img.const_data()),
                     static_cast<std::size_t>(img.bytes_per_row()));
        page.grey = view.clone();
        page.dpi = dpi;
    }
};

/// Qt's grey of every 24-bit colour (16 MB) in the colour space `space` (none: sRGB, as Qt takes
/// an image without one): a colour page decoded here reads exactly as Qt's reader and conversion
/// would give it, at the cost of a table look-up a pixel instead of the conversion's colour
/// transform. Asked of Qt itself, so it stays Qt's grey whatever Qt's version.
std::vector<std::uint8_t> grey_table_of(const QColorSpace &space) {
    std::vector<std::uint8_t> t(std::size_t{1} << 24);
    QImage strip(256, 256, QImage::Format_RGB32);
    if (space.isValid())
        strip.setColorSpace(space);
    for (std::uint32_t red = 0; red < 256; ++red) {
        for (int green = 0; green < 256; ++green) {
            QRgb *line = reinterpret_cast<QRgb *>(strip.scanLine(green));
            for (std::uint32_t blue = 0; blue < 256; ++blue)
                line[blue] = 0xFF000000u | red << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
        }
        const QImage grey = strip.convertToFormat(QImage::Format_Grayscale8);
        for (int green = 0; green < 256; ++green)
            std::copy_n(grey.constScanLine(green), 256, t.data() + (red << 16 | green << 8));
    }
    return t;
}

/// The table of an image without a colour profile, made once, when the first colour page comes.
const std::vector<std::uint8_t> &plain_grey_table() {
    static const std::vector<std::uint8_t> table = grey_table_of(QColorSpace());
    return table;
}

const std::uint8_t *grey_of_colour() {
    return plain_grey_table().data();
}

using GreyTable = std::shared_ptr<const std::vector<std::uint8_t>>;

/// The table of an image with the colour profile `profile` (ICC bytes), made when the first page
/// with it comes and kept for the run (a class's scanners and phones each write one profile); a
/// profile Qt cannot use gives the plain table, as Qt then ignores it. Three profiles are kept; a
/// page with yet another one gets a table made for it alone, so that a page reads the same
/// whatever pages came before it.
GreyTable grey_of_colour(const std::string &profile) {
    static std::mutex lock;
    static std::map<std::string, GreyTable> tables;
    const std::vector<std::uint8_t> &plain = plain_grey_table(); // made first, outside the lock
    auto made_for = [&]() -> GreyTable {
        const QColorSpace space =
            QColorSpace::fromIccProfile(QByteArray(profile.data(), static_cast<qsizetype>(profile.size())));
        if (!space.isValid())
            return GreyTable(GreyTable(), &plain); // the plain table lives for the run: not owned
        return std::make_shared<const std::vector<std::uint8_t>>(grey_table_of(space));
    };
    {
        std::lock_guard<std::mutex> hold(lock);
        auto known = tables.find(profile);
        if (known != tables.end())
            return known->second;
        if (tables.size() < 3)
            return tables.emplace(profile, made_for()).first->second;
    }
    return made_for();
}

/// A row of 8-bit colour pixels (3 bytes each, red first; 4 with alpha) in grey as grey_of gives
/// it: transparent parts over white paper, then Qt's grey of the colour (the table `grey`).
void colour_row_to_grey(const std::uint8_t *in, std::size_t width, int channels, const std::uint8_t *grey,
                        std::uint8_t *out) {
    if (channels == 3) {
        for (std::size_t x = 0; x < width; ++x, in += 3)
            out[x] = grey[std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2]];
        return;
    }
    for (std::size_t x = 0; x < width; ++x, in += 4) {
        const unsigned a = in[3];
        auto over_white = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        out[x] = grey[over_white(in[0]) << 16 | over_white(in[1]) << 8 | over_white(in[2])];
    }
}

/// A row of pixels of N bytes filtered by their left neighbours, unfiltered in place with each
/// channel's running value kept in a register.
template <std::size_t N> void undo_left(std::uint8_t *row, std::size_t line) {
    std::uint8_t left[N] = {};
    for (std::size_t x = 0; x < line; x += N)
        for (std::size_t k = 0; k < N; ++k)
            row[x + k] = left[k] = static_cast<std::uint8_t>(row[x + k] + left[k]);
}

#if defined(__SSE2__)
/// A row of colour pixels (N = 3 or 4 bytes) unfiltered in place a pixel at a time, its channels
/// side by side in one register: the left (1), mean (3) and nearest (4) filters, whose every pixel
/// waits for the one before it. Reads 4 bytes at each pixel of the row and of `above`, so one
/// byte past a row of 3-byte pixels must be readable in both.
template <std::size_t N>
void undo_pixels(int filter, std::uint8_t *row, const std::uint8_t *above, std::size_t line) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xFF);
    auto load = [&](const std::uint8_t *at) {
        std::int32_t v;
        std::memcpy(&v, at, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    };
    auto store = [](std::uint8_t *at, __m128i v) {
        const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
        std::memcpy(at, &bytes, N);
    };
    __m128i left = zero, corner = zero;
    for (std::size_t x = 0; x < line; x += N) {
        const __m128i raw = load(row + x);
        __m128i predicted;
        if (filter == 1) {
            predicted = left;
        } else {
            const __m128i up = load(above + x);
            if (filter == 3) {
                predicted = _mm_srli_epi16(_mm_add_epi16(left, up), 1);
            } else {
                // Distances of the guess left + up - corner to each: |up - corner|, |left - corner|
                // and |up + left - 2 corner|; the nearest wins, left before up before corner.
                const __m128i to_left_s = _mm_sub_epi16(up, corner), to_up_s = _mm_sub_epi16(left, corner);
                auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
                const __m128i to_left = magnitude(to_left_s), to_up = magnitude(to_up_s),
                              to_corner = magnitude(_mm_add_epi16(to_left_s, to_up_s));
                const __m128i nearest = _mm_min_epi16(to_corner, _mm_min_epi16(to_left, to_up));
                const __m128i is_left = _mm_cmpeq_epi16(nearest, to_left),
                              is_up = _mm_cmpeq_epi16(nearest, to_up);
                predicted = _mm_or_si128(_mm_and_si128(is_up, up), _mm_andnot_si128(is_up, corner));
                predicted = _mm_or_si128(_mm_and_si128(is_left, left), _mm_andnot_si128(is_left, predicted));
            }
            corner = up;
        }
        left = _mm_and_si128(_mm_add_epi16(raw, predicted), low);
        store(row + x, left);
    }
}
#endif

/// The rows of a PNG's image data, inflated (each led by its filter byte; 4 more bytes readable
/// after them), in grey: each row's filter undone with the running values kept in registers,
/// colour turned grey row by row (colour rows are unfiltered in place). Empty for an unknown filter.
std::optional<cv::Mat> grey_of_png_rows(std::uint8_t *raw_rows, std::uint32_t width, std::uint32_t height,
                                        int channels) {
    const std::size_t bpp = static_cast<std::size_t>(channels), line = std::size_t{width} * bpp,
                      row = line + 1;
    const std::uint8_t *const raw = raw_rows;
    cv::Mat grey(static_cast<int>(height), static_cast<int>(width), CV_8UC1);
    // Colour rows are unfiltered in place (each row's raw bytes become its pixels); grey ones
    // straight into the image.
    std::vector<std::uint8_t> zeros(line + 4, 0);
    const std::uint8_t *above = zeros.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t *in = raw_rows + y * row + 1;
        std::uint8_t *out = channels == 1 ? grey.ptr<std::uint8_t>(static_cast<int>(y)) : in;
        const std::uint8_t filter = raw[y * row];
        if (channels == 1) {
            switch (filter) {
            case 0: // none
                std::copy_n(in, width, out);
                break;
            case 1: { // the left neighbour
                std::uint8_t left = 0;
                for (std::uint32_t x = 0; x < width; ++x)
                    out[x] = left = static_cast<std::uint8_t>(in[x] + left);
                break;
            }
            case 2: // the one above
                for (std::uint32_t x = 0; x < width; ++x)
                    out[x] = static_cast<std::uint8_t>(in[x] + above[x]);
                break;
            case 3: { // the mean of left and above
                unsigned left = 0;
                for (std::uint32_t x = 0; x < width; ++x)
                    out[x] = static_cast<std::uint8_t>(left = (in[x] + ((left + above[x]) >> 1)) & 0xFF);
                break;
            }
            case 4: { // whichever of left, above and above-left is nearest their gradient
                int left = 0, corner = 0;
                for (std::uint32_t x = 0; x < width; ++x) {
                    const int up = above[x], guess = left + up - corner;
                    const int to_left = std::abs(guess - left), to_up = std::abs(guess - up),
                              to_corner = std::abs(guess - corner);
                    const int nearest = to_left <= to_up && to_left <= to_corner ? left
                                        : to_up <= to_corner                     ? up
                                                                                 : corner;
                    left = (in[x] + nearest) & 0xFF;
                    out[x] = static_cast<std::uint8_t>(left);
                    corner = up;
                }
                break;
            }
            default:
                return std::nullopt;
            }
        } else {
            // The same filters over bytes, each byte's neighbours a pixel (bpp bytes) away.
            switch (filter) {
            case 0:
                break;
            case 1:
#if defined(__SSE2__)
                if (bpp == 3)
                    undo_pixels<3>(filter, out, above, line);
                else
                    undo_pixels<4>(filter, out, above, line);
#else
                if (bpp == 3)
                    undo_left<3>(out, line);
                else
                    undo_left<4>(out, line);
#endif
                break;
            case 2:
                for (std::size_t x = 0; x < line; ++x)
                    out[x] = static_cast<std::uint8_t>(in[x] + above[x]);
                break;
#if defined(__SSE2__)
            case 3:
            case 4:
                if (bpp == 3)
                    undo_pixels<3>(filter, out, above, line);
                else
                    undo_pixels<4>(filter, out, above, line);
                break;
#else
            case 3:
                for (std::size_t x = 0; x < line; ++x)
                    out[x] =
                        static_cast<std::uint8_t>(in[x] + ((x >= bpp ? out[x - bpp] : 0) + above[x]) / 2);
                break;
            case 4:
                for (std::size_t x = 0; x < line; ++x) {
                    const int left = x >= bpp ? out[x - bpp] : 0, up = above[x],
                              corner = x >= bpp ? above[x - bpp] : 0, guess = left + up - corner;
                    const int to_left = std::abs(guess - left), to_up = std::abs(guess - up),
                              to_corner = std::abs(guess - corner);
                    const int nearest = to_left <= to_up && to_left <= to_corner ? left
                                        : to_up <= to_corner ? up
                                                             : corner;
                    out[x] = static_cast<std::uint8_t>(in[x] + nearest);
                }
                break;
#endif
            default:
                return std::nullopt;
            }
            colour_row_to_grey(out, width, channels, grey_of_colour(),
                               grey.ptr<std::uint8_t>(static_cast<int>(y)));
        }
        above = out;
    }
    return grey;
}

/// What a thread's PNG decoding keeps from page to page: the image data joined and inflated. A
/// page's tens of megabytes asked anew of the system each time cost it as much again as the
/// inflating (each page of memory handed over fresh); kept, the next page reuses them. At most
/// kept_scratch_bytes are kept past a page.
struct PngScratch {
    std::string data;
    std::vector<std::uint8_t> raw;
};
constexpr std::size_t kept_scratch_bytes = std::size_t{64} << 20;

PngScratch &png_scratch() {
    thread_local PngScratch scratch;
    return scratch;
}

/// Gives back what a page left in the scratch beyond kept_scratch_bytes.
struct ScratchKept {
    PngScratch &scratch;
    explicit ScratchKept(PngScratch &s) : scratch(s) {}
    ScratchKept(const ScratchKept &) = delete;
    ScratchKept &operator=(const ScratchKept &) = delete;
    ~ScratchKept() {
        if (scratch.data.capacity() + scratch.raw.capacity() > kept_scratch_bytes) {
            std::string().swap(scratch.data);
            std::vector<std::uint8_t>().swap(scratch.raw);
        }
    }
};

/// A PNG of 8-bit grey, colour or colour-with-alpha pixels, not interlaced (what a scanner or a
/// phone writes), decoded at once: the whole image data inflated in one go and each row's filter
/// undone with the running values kept in registers, colour turned grey row by row. Several times
/// as fast as the general reader, whose row-by-row filter loops and colour transform dominate the
/// reading of a page. Anything else (palette, 16 bits, grey with alpha, interlaced, transparency
/// by a tRNS chunk, a colour image with its own colour space or gamma, which Qt would honour), and
/// any file that is not exactly sound (a chunk's checksum, the data's length), is left to the
/// general reader: empty then, so that every other PNG reads, or is refused, as it always was.
std::optional<cv::Mat> fast_png(const std::string &b) {
    PngScratch &scratch = png_scratch();
    const ScratchKept kept(scratch);
    constexpr std::size_t signature = 8;
    std::size_t at = signature;
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    std::string &data = scratch.data;
    data.clear();
    bool header = false, ended = false;
    while (!ended) {
        if (at + 12 > b.size())
            return std::nullopt;
        const std::uint32_t length = be32(b, at);
        if (length > b.size() - at - 12)
            return std::nullopt;
        const std::string_view type(b.data() + at + 4, 4);
        if (libdeflate_crc32(0, b.data() + at + 4, length + 4) != be32(b, at + 8 + length))
            return std::nullopt;
        const char *body = b.data() + at + 8;
        if (!header) {
            // Bit depth 8, colour type 0 (grey), 2 (colour) or 6 (colour and alpha), compression and
            // filter 0, not interlaced.
            if (type != "IHDR" || length != 13 || body[8] != 8 ||
                (body[9] != 0 && body[9] != 2 && body[9] != 6) || body[10] != 0 || body[11] != 0 ||
                body[12] != 0)
                return std::nullopt;
            width = be32(b, at + 8);
            height = be32(b, at + 12);
            channels = body[9] == 0 ? 1 : body[9] == 2 ? 3 : 4;
            header = true;
        } else if (type == "IDAT") {
            data.append(body, length);
        } else if (type == "IEND") {
            ended = true;
        } else if (type == "tRNS" || type == "IHDR" || type == "PLTE" || !(type[0] & 0x20)) {
            return std::nullopt; // transparency, or a critical chunk this reading does not know
        } else if (channels > 1 && (type == "iCCP" || type == "gAMA" || type == "cHRM")) {
            return std::nullopt; // a colour space of its own: Qt's conversion follows it
        }
        at += 12 + length;
    }
    if (width == 0 || height == 0 || data.empty() ||
        static_cast<std::uint64_t>(width) * height > static_cast<std::uint64_t>(max_scan_pixels))
        return std::nullopt;
    const std::size_t bpp = static_cast<std::size_t>(channels), line = std::size_t{width} * bpp,
                      row = line + 1;
    const std::size_t raw_size = row * height;
    std::vector<std::uint8_t> &raw = scratch.raw; // with room for a 4-byte read at the last pixel
    raw.resize(std::max(raw.size(), raw_size + 4));
    std::fill_n(raw.data() + raw_size, 4, 0);
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::size_t got = 0;
    if (!inflater ||
        libdeflate_zlib_decompress(inflater.get(), data.data(), data.size(), raw.data(), raw_size, &got) !=
            LIBDEFLATE_SUCCESS ||
        got != raw_size)
        return std::nullopt;

    return grey_of_png_rows(raw.data(), width, height, channels);
}

/// A JPEG page decoded at most to this many pixels on its longer side where the decoder can make
/// it smaller by a power of two on its own (an A4 page at about 290 dpi; the reading, marks and
/// QR code alike, needs no finer): a 600 dpi scan comes at half its size, at a quarter of the cost.
constexpr unsigned finest_jpeg_side = 3400;

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jpeg_failed(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegFailure *>(c->err)->back, 1);
}

/// A warning is corrupt data the decoder would guess its way past: left to Qt's reader, which
/// decides about such files as it always did.
void jpeg_warned(j_common_ptr c, int level) {
    if (level < 0)
        std::longjmp(reinterpret_cast<JpegFailure *>(c->err)->back, 1);
}

struct JpegOut {
    cv::Mat grey;
    std::vector<std::uint8_t> row;
    std::string profile; ///< the colour profile's bytes (ICC), if any
    GreyTable table;     ///< Qt's grey of each colour in that profile
};

/// A grey or colour (YCbCr) JPEG decoded straight to the grey page by the system's JPEG library:
/// grey ones as they are stored, colour ones in colour then through Qt's grey in the file's colour
/// profile (grey_of_colour), so that the page is the one Qt's reader gives; a page much finer than
/// the reading needs is scaled down by the decoder (finest_jpeg_side). Empty for anything else
/// (CMYK, an RGB-coded or Adobe file, a colour profile in several pieces) and for any file the
/// decoder finds fault with, even one it would guess its way through: those go to Qt's reader as
/// before. Qt's reader leaves the EXIF orientation alone, and so does this. With `components`,
/// empty too for a JPEG of another number of components (an image whose container says what it is).
std::optional<cv::Mat> fast_jpeg(const std::string &b, int components = 0) {
    jpeg_decompress_struct c;
    JpegFailure failure;
    c.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_failed;
    failure.manager.emit_message = jpeg_warned;
    // Everything that changes after the jump point lives behind this pointer.
    const std::unique_ptr<JpegOut> out = std::make_unique<JpegOut>();
    if (setjmp(failure.back)) {
        jpeg_destroy_decompress(&c);
        return std::nullopt;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char *>(b.data()), static_cast<unsigned long>(b.size()));
    jpeg_save_markers(&c, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK ||
        static_cast<std::uint64_t>(c.image_width) * c.image_height >
            static_cast<std::uint64_t>(max_scan_pixels) ||
        (components != 0 && c.num_components != components)) {
        jpeg_destroy_decompress(&c);
        return std::nullopt;
    }
    // The colour profile, when the file has one: whole in one marker ("ICC_PROFILE\0", piece 1
    // of 1, the profile).
    int pieces = 0;
    for (jpeg_saved_marker_ptr m = c.marker_list; m != nullptr; m = m->next)
        if (m->data_length >= 12 && std::memcmp(m->data, "ICC_PROFILE", 12) == 0) {
            ++pieces;
            if (m->data_length > 14 && m->data[12] == 1 && m->data[13] == 1)
                out->profile.assign(reinterpret_cast<const char *>(m->data) + 14, m->data_length - 14);
        }
    const bool grey = c.jpeg_color_space == JCS_GRAYSCALE && c.num_components == 1;
    const bool colour = c.jpeg_color_space == JCS_YCbCr && c.num_components == 3 &&
                        (pieces == 0 || (pieces == 1 && !out->profile.empty()));
    if (colour)
        out->table =
            out->profile.empty() ? GreyTable(GreyTable(), &plain_grey_table()) : grey_of_colour(out->profile);
    if (!grey && (!colour || out->table == nullptr)) {
        jpeg_destroy_decompress(&c);
        return std::nullopt;
    }
    c.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    unsigned denominator = 1;
    const unsigned side = std::max(c.image_width, c.image_height);
    while (denominator < 8 && side / (denominator * 2) >= finest_jpeg_side)
        denominator *= 2;
    c.scale_num = 1;
    c.scale_denom = denominator;
    jpeg_start_decompress(&c);
    out->grey.create(static_cast<int>(c.output_height), static_cast<int>(c.output_width), CV_8UC1);
    if (colour)
        out->row.resize(std::size_t{c.output_width} * 3);
    while (c.output_scanline < c.output_height) {
        const int y = static_cast<int>(c.output_scanline);
        JSAMPROW into = grey ? out->grey.ptr<std::uint8_t>(y) : out->row.data();
        if (jpeg_read_scanlines(&c, &into, 1) != 1) {
            jpeg_destroy_decompress(&c);
            return std::nullopt;
        }
        if (colour)
            colour_row_to_grey(out->row.data(), c.output_width, 3, out->table->data(),
                               out->grey.ptr<std::uint8_t>(y));
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return std::move(out->grey);
}

std::optional<cv::Mat> page_of_image(const PdfPageImage &image) {
    cv::Mat grey;
    if (!image.jpeg.empty()) {
        const std::optional<Size> size = jpeg_size(image.jpeg);
        if (!size || size->width != image.width || size->height != image.height)
            return std::nullopt;
        std::optional<cv::Mat> decoded = fast_jpeg(image.jpeg, image.components);
        if (!decoded)
            return std::nullopt;
        grey = std::move(*decoded);
    } else if (!image.deflated.empty()) {
        // Inflated here, as a PNG's data is; a stream the inflater finds any fault with, or of
        // another length than the image's, is left to the library's drawing.
        const std::size_t n = static_cast<std::size_t>(image.components), line = std::size_t(image.width) * n,
                          row = line + (image.png_rows ? 1 : 0),
                          size = row * static_cast<std::size_t>(image.height);
        if (n != 1 && n != 3)
            return std::nullopt;
        PngScratch &scratch = png_scratch();
        const ScratchKept kept(scratch);
        std::vector<std::uint8_t> &raw = scratch.raw;
        raw.resize(std::max(raw.size(), size + 4));
        std::fill_n(raw.data() + size, 4, 0);
        std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> inflater(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        std::size_t got = 0;
        if (!inflater ||
            libdeflate_zlib_decompress(inflater.get(), image.deflated.data(), image.deflated.size(),
                                       raw.data(), size, &got) != LIBDEFLATE_SUCCESS ||
            got != size)
            return std::nullopt;
        if (image.png_rows) {
            std::optional<cv::Mat> rows =
                grey_of_png_rows(raw.data(), static_cast<std::uint32_t>(image.width),
                                 static_cast<std::uint32_t>(image.height), static_cast<int>(n));
            if (!rows)
                return std::nullopt;
            grey = std::move(*rows);
        } else {
            grey.create(image.height, image.width, CV_8UC1);
            const std::uint8_t *table = grey_of_colour();
            for (int y = 0; y < grey.rows; ++y) {
                const std::uint8_t *in = raw.data() + static_cast<std::size_t>(y) * line;
                if (n == 1)
                    std::copy_n(in, line, grey.ptr<std::uint8_t>(y));
                else
                    colour_row_to_grey(in, static_cast<std::size_t>(grey.cols), 3, table,
                                       grey.ptr<std::uint8_t>(y));
            }
        }
    } else if (image.samples.channels() == 1) {
        grey = image.samples;
    } else if (image.samples.channels() == 3) {
        grey.create(image.samples.rows, image.samples.cols, CV_8UC1);
        const std::uint8_t *table = grey_of_colour();
        for (int y = 0; y < grey.rows; ++y)
            colour_row_to_grey(image.samples.ptr<std::uint8_t>(y), static_cast<std::size_t>(grey.cols), 3,
                               table, grey.ptr<std::uint8_t>(y));
    } else {
        return std::nullopt;
    }
    if (image.transposed) {
        cv::Mat turned;
        cv::transpose(grey, turned);
        grey = std::move(turned);
    }
    if (image.flip_rows || image.flip_cols)
        cv::flip(grey, grey, image.flip_rows && image.flip_cols ? -1 : image.flip_rows ? 0 : 1);
    return grey;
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
                line[x] =
                    qRgb(over_white(qRed(line[x])), over_white(qGreen(line[x])), over_white(qBlue(line[x])));
            }
        }
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat grey(image.height(), image.width(), CV_8UC1);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width(), grey.ptr<std::uint8_t>(y));
    return grey;
}

const char *qt_format(ScanKind kind) {
    return kind == ScanKind::png    ? "png"
           : kind == ScanKind::jpeg ? "jpeg"
           : kind == ScanKind::tiff ? "tiff"
                                    : "bmp";
}

/// The number of images of an image file: one for most files, each page of a multi-page TIFF (a
/// school scanner's feeder writes one file for the pile). Refused when this installation has no
/// reader for the file's kind.
int image_count(const std::string &bytes, ScanKind kind) {
    const char *format = qt_format(kind);
    if (!QImageReader::supportedImageFormats().contains(format))
        throw Refused(
            std::string("is a ") + (kind == ScanKind::tiff ? "TIFF" : format) +
            " image, and this installation has no reader for it (the package qt6-image-formats-plugins)");
    if (kind != ScanKind::tiff)
        return 1;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const int count = std::max(1, reader.imageCount());
    if (count > max_tiff_pages)
        throw Refused("is a TIFF of " + std::to_string(count) + " pages, more than the " +
                      std::to_string(max_tiff_pages) +
                      " read from one file (split the pile into smaller files)");
    return count;
}

/// Image `i` of an image file in grey, decoded here for the usual forms of a scan (fast_png,
/// fast_jpeg) and by Qt's image readers for the rest. A page larger than max_scan_pixels or that
/// cannot be decoded comes with its error; refused when the file's only image cannot be decoded.
/// (Qt's readers rather than OpenCV's codecs: those bring a hundred libraries that every start of
/// the program would load, grading or not.)
ScanPage image_page(const std::string &bytes, ScanKind kind, int i, int count) {
    ScanPage page;
    page.page = i + 1;
    if (count == 1 && (kind == ScanKind::png || kind == ScanKind::jpeg)) {
        if (std::optional<cv::Mat> grey = kind == ScanKind::png ? fast_png(bytes) : fast_jpeg(bytes)) {
            page.grey = std::move(*grey);
            return page;
        }
    }
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qt_format(kind));
    // The first size was checked from the header, each further page's is checked from its own; a
    // colour image of max_scan_pixels takes four bytes each.
    QImageReader::setAllocationLimit(static_cast<int>(max_scan_pixels * 4 / (1 << 20)) + 1);
    if (i > 0 && !reader.jumpToImage(i)) {
        page.error = "cannot be read (the file's pages end early)";
        page.last = true;
        return page;
    }
    const QSize size = reader.size();
    if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > max_scan_pixels) {
        page.error = "is too large an image (" + std::to_string(size.width()) + " × " +
                     std::to_string(size.height()) + " pixels; at most " +
                     std::to_string(max_scan_pixels / 1'000'000) + " million)";
        return page;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (count == 1)
            throw Refused("is a damaged image that cannot be decoded");
        page.error = "is a damaged image that cannot be decoded";
    } else {
        page.grey = grey_of(std::move(image));
    }
    return page;
}

} // namespace

ScanKind scan_kind(const std::string &b) {
    if (b.rfind("\x89PNG\r\n\x1a\n", 0) == 0)
        return ScanKind::png;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF)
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
                std::transform(ext.begin(), ext.end(), ext.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                if (entry.is_regular_file() &&
                    (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tif" || ext == ".tiff" ||
                     ext == ".bmp" || ext == ".pdf"))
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

// The size is checked before the buffer is allocated, so an oversized file costs no memory.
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
    // Fails both when the file could not be opened and when it holds fewer bytes than its size
    // promised, so a partly filled buffer is not returned.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw Refused("the scan " + shown(file) + " cannot be read");
    return bytes;
}

struct ScanPages::Parts {
    std::shared_ptr<const std::string> bytes;
    ScanKind kind = ScanKind::unknown;
    int count = 0;
    std::unique_ptr<PdfPages> pdf;
};

ScanPages::ScanPages(std::shared_ptr<const std::string> bytes) : parts_(std::make_unique<Parts>()) {
    parts_->bytes = std::move(bytes);
    const std::string &b = *parts_->bytes;
    const ScanKind kind = parts_->kind = scan_kind(b);
    if (kind == ScanKind::unknown)
        throw Refused("is neither an image (PNG, JPEG, TIFF, BMP) nor a PDF");
    if (kind == ScanKind::pdf) {
        parts_->pdf = std::make_unique<PdfPages>(parts_->bytes);
        parts_->count = parts_->pdf->count;
        return;
    }
    Size size = image_size(b, kind);
    // Compared by division: a header may claim sides whose product is beyond any integer.
    if (size.width > 0 && size.height > 0 && size.width > max_scan_pixels / size.height)
        throw Refused("is too large an image (" + std::to_string(size.width) + " × " +
                      std::to_string(size.height) + " pixels; at most " +
                      std::to_string(max_scan_pixels / 1'000'000) + " million)");
    if (truncated(b, kind))
        throw Refused("is a truncated image (its end is missing)");
    parts_->count = image_count(b, kind);
}

ScanPages::~ScanPages() = default;

ScanKind ScanPages::kind() const {
    return parts_->kind;
}

int ScanPages::count() const {
    return parts_->count;
}

ScanPage ScanPages::page(int index) const {
    if (parts_->pdf)
        return parts_->pdf->page(index);
    return image_page(*parts_->bytes, parts_->kind, index, parts_->count);
}

void read_scan_pages(const std::string &bytes, const std::function<void(ScanPage &)> &each) {
    // The bytes are the caller's and outlive the pages: shared without a copy.
    const ScanPages pages(std::shared_ptr<const std::string>(&bytes, [](const std::string *) {}));
    for (int i = 0; i < pages.count(); ++i) {
        ScanPage page = pages.page(i);
        each(page);
        if (page.last)
            return;
    }
}

void prepare_image_readers() {
    (void)QImageReader::supportedImageFormats();
}

std::string content_hash(const std::string &bytes) {
    // The library's digest uses the processor's SHA instructions where it has them: a few times
    // as fast as Qt's, the same digest (stores keep it, and a scan is known again by it).
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32) {
        QByteArray hash = QCryptographicHash::hash(
            QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
        return hash.toHex().toStdString();
    }
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

} // namespace varitask
