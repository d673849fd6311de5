// A scanned PDF page as the one image it is: the page's drawing run through the PDF library's
// interpreter with a device that draws nothing and notes what the page would draw.
#include "grading/pdf_page_image.h"

#include <poppler/GfxState.h>
#include <poppler/Object.h>
#include <poppler/OutputDev.h>
#include <poppler/PDFDoc.h>
#include <poppler/Stream.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace varitask {
namespace {

/// How far the image's edges may lie from the page's and still be the page (points): a scanner
/// gives the page its size in whole or rounded points (A4 at 300 dpi is 595.2 x 841.92 points, the
/// page 595 x 842).
constexpr double edge_slack_pt = 2;

/// How much more finely an image may be drawn one way than the other and still be read as it is.
constexpr double max_stretch = 0.03;

/// A device that draws nothing: it keeps the first image drawn, where it lies and what it is, and
/// gives up (`other`) at anything else a page could draw.
class ImageOnly : public OutputDev {
public:
    ImageOnly(long long max_pixels, long long max_bytes) : max_pixels_(max_pixels), max_bytes_(max_bytes) {}

    bool other = false;
    bool seen = false;
    std::optional<PdfPageImage> image;

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }

    void startPage(int, GfxState *state, XRef *) override {
        page_width_ = state->getPageWidth();
        page_height_ = state->getPageHeight();
    }

    void stroke(GfxState *) override { other = true; }
    void fill(GfxState *) override { other = true; }
    void eoFill(GfxState *) override { other = true; }
    void clip(GfxState *state) override { clip_to(state); }
    void eoClip(GfxState *state) override { clip_to(state); }
    void clipToStrokePath(GfxState *) override { other = true; }
    void drawChar(GfxState *state, double, double, double, double, double, double, CharCode, int,
                  const Unicode *, int) override {
        if (state->getRender() != 3) // 3: neither filled nor stroked nor clipped by
            other = true;
    }
    void drawImageMask(GfxState *, Object *, Stream *, int, int, bool, bool, bool) override { other = true; }
    void setSoftMaskFromImageMask(GfxState *, Object *, Stream *, int, int, bool, bool, double *) override {
        other = true;
    }
    void drawMaskedImage(GfxState *, Object *, Stream *, int, int, GfxImageColorMap *, bool, Stream *, int,
                         int, bool, bool) override {
        other = true;
    }
    void drawSoftMaskedImage(GfxState *, Object *, Stream *, int, int, GfxImageColorMap *, bool, Stream *,
                             int, int, GfxImageColorMap *, bool) override {
        other = true;
    }
    void beginTransparencyGroup(GfxState *, const double *, GfxColorSpace *, bool, bool, bool) override {
        other = true;
    }
    void setSoftMask(GfxState *, const double *, bool, Function *, GfxColor *) override { other = true; }
    void psXObject(Stream *, Stream *) override { other = true; }
    void type3D0(GfxState *, double, double) override { other = true; }
    void type3D1(GfxState *, double, double, double, double, double, double) override { other = true; }

    void drawImage(GfxState *state, Object *, Stream *str, int width, int height, GfxImageColorMap *map, bool,
                   const int *mask_colours, bool inline_image) override {
        if (seen || other) {
            other = true;
            return;
        }
        seen = true;
        if (mask_colours != nullptr || inline_image || clipped_ || state->getFillOpacity() < 1 ||
            state->getBlendMode() != gfxBlendNormal || width <= 0 || height <= 0 ||
            static_cast<long long>(width) > max_pixels_ / height || !placed(state, width, height) ||
            !plain_colours(map)) {
            other = true;
            return;
        }
        image->width = width;
        image->height = height;
        image->components = map->getNumPixelComps();
        if (!(map->getBits() == 8 && (as_jpeg(str) || as_deflated(str))) && !as_samples(str, map->getBits()))
            other = true;
    }

private:
    long long max_pixels_, max_bytes_;
    double page_width_ = 0, page_height_ = 0;
    bool clipped_ = false;

    /// A clip to a rectangle holding the whole page clips nothing: scanners' pages begin with one.
    void clip_to(GfxState *state) {
        double x0, y0, x1, y1;
        state->getClipBBox(&x0, &y0, &x1, &y1);
        const GfxPath *path = state->getPath();
        bool rectangle = path->getNumSubpaths() == 1;
        if (rectangle) {
            const GfxSubpath *p = path->getSubpath(0);
            rectangle = p->getNumPoints() == 4 || p->getNumPoints() == 5;
            for (int i = 0; rectangle && i < p->getNumPoints(); ++i) {
                double x, y;
                state->transform(p->getX(i), p->getY(i), &x, &y);
                const double dx0 = std::abs(x - x0), dx1 = std::abs(x - x1), dy0 = std::abs(y - y0),
                             dy1 = std::abs(y - y1);
                rectangle = (std::min(dx0, dx1) < 0.01 && std::min(dy0, dy1) < 0.01);
            }
        }
        if (!rectangle || x0 > edge_slack_pt || y0 > edge_slack_pt || x1 < page_width_ - edge_slack_pt ||
            y1 < page_height_ - edge_slack_pt)
            clipped_ = true;
    }

    /// Whether the image is drawn square to the page over the whole of it (the image's unit square
    /// through the matrix, the device's points at 72 to the inch, y down), and how.
    bool placed(GfxState *state, int width, int height) {
        const double *m = state->getCTM();
        const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
        const double tiny = 1e-6 * (std::abs(a) + std::abs(b) + std::abs(c) + std::abs(d));
        PdfPageImage placing;
        double across, down; // the unit square's extent across and down the page
        if (std::abs(b) <= tiny && std::abs(c) <= tiny) {
            // Columns across, rows down: row 0 is the square's top (y = 1), at e..e+a, f+d..f.
            across = std::abs(a);
            down = std::abs(d);
            placing.flip_cols = a < 0;
            placing.flip_rows = d > 0;
            const double x0 = std::min(e, e + a), y0 = std::min(f, f + d);
            if (!covers(x0, y0, across, down))
                return false;
        } else if (std::abs(a) <= tiny && std::abs(d) <= tiny) {
            // Columns down, rows across: the image transposed, then flipped.
            placing.transposed = true;
            across = std::abs(c);
            down = std::abs(b);
            placing.flip_rows = b < 0;
            placing.flip_cols = c > 0;
            const double x0 = std::min(e, e + c), y0 = std::min(f, f + b);
            if (!covers(x0, y0, across, down))
                return false;
        } else {
            return false;
        }
        if (!(across >= 1 && down >= 1) || !std::isfinite(across) || !std::isfinite(down))
            return false; // a page of no size, or numbers past any page
        placing.across_pt = across;
        placing.down_pt = down;
        const double cols = placing.transposed ? height : width, rows = placing.transposed ? width : height;
        // Pixels about square: the reading takes one resolution for the page, and finds the sheet
        // on a page a few hundredths larger one way as on a scan a little stretched (a program
        // that fits a scan to A4 stretches it so); a page drawn more unevenly is drawn whole.
        if (std::abs(cols / across / (rows / down) - 1) > max_stretch)
            return false;
        image = std::move(placing);
        return true;
    }

    bool covers(double x0, double y0, double across, double down) const {
        return std::abs(x0) <= edge_slack_pt && std::abs(y0) <= edge_slack_pt &&
               std::abs(x0 + across - page_width_) <= edge_slack_pt &&
               std::abs(y0 + down - page_height_) <= edge_slack_pt;
    }

    /// Grey or colour as the device takes them, each sample as it is stored (no decode array).
    static bool plain_colours(GfxImageColorMap *map) {
        if (map == nullptr || !map->isOk())
            return false;
        GfxColorSpace *space = map->getColorSpace();
        const GfxColorSpaceMode mode = space->getMode();
        const int n = map->getNumPixelComps();
        const bool known = (mode == csDeviceGray && n == 1) || (mode == csDeviceRGB && n == 3) ||
                           (mode == csICCBased && (n == 1 || n == 3));
        if (!known || (map->getBits() != 8 && !(map->getBits() == 1 && n == 1)))
            return false;
        for (int i = 0; i < n; ++i)
            if (map->getDecodeLow(i) != 0 || map->getDecodeHigh(i) != 1)
                return false;
        return true;
    }

    /// The bytes of the stream under the image's only filter, as stored in the file (bounded by
    /// the file's size); empty when the filter is not the only one or the bytes cannot be read.
    std::string stored_bytes(Stream *str) const {
        Stream *stored = str->getNextStream();
        if (stored == nullptr || stored != str->getBaseStream())
            return {};
        std::string bytes;
        stored->reset();
        unsigned char chunk[1 << 16];
        for (int got; (got = stored->doGetChars(sizeof chunk, chunk)) > 0;) {
            if (static_cast<long long>(bytes.size()) + got > max_bytes_) {
                bytes.clear();
                break;
            }
            bytes.append(reinterpret_cast<const char *>(chunk), static_cast<std::size_t>(got));
        }
        stored->close();
        return bytes;
    }

    /// 8-bit samples deflated as they are, or with a PNG predictor of the image's own rows: the
    /// stream as stored. (A TIFF predictor, or parameters that do not fit the image, are left to
    /// the library's filters.)
    bool as_deflated(Stream *str) {
        if (str->getKind() != strFlate || str->getDict() == nullptr)
            return false;
        bool png_rows = false;
        for (const char *key : {"DecodeParms", "DP"}) {
            Object parms = str->getDict()->lookup(key);
            if (parms.isNull())
                continue;
            if (!parms.isDict())
                return false;
            auto entry = [&](const char *name, int fallback) {
                Object value = parms.dictLookup(name);
                return value.isNull() ? fallback : value.isInt() ? value.getInt() : -1;
            };
            const int predictor = entry("Predictor", 1);
            if (predictor == 1)
                continue;
            if (predictor < 10 || predictor > 15 || entry("Colors", 1) != image->components ||
                entry("BitsPerComponent", 8) != 8 || entry("Columns", 1) != image->width)
                return false;
            png_rows = true;
        }
        std::string bytes = stored_bytes(str);
        if (bytes.empty())
            return false;
        image->deflated = std::move(bytes);
        image->png_rows = png_rows;
        return true;
    }

    /// A JPEG stored as it is (the only filter of the image's stream, with no colour transform of
    /// the file's own): its bytes.
    bool as_jpeg(Stream *str) {
        if (str->getKind() != strDCT)
            return false;
        if (Dict *dict = str->getDict()) {
            for (const char *key : {"DecodeParms", "DP"}) {
                Object parms = dict->lookup(key);
                if (!parms.isNull() && (!parms.isDict() || !parms.dictLookup("ColorTransform").isNull()))
                    return false;
            }
        }
        std::string bytes = stored_bytes(str);
        if (bytes.empty())
            return false;
        image->jpeg = std::move(bytes);
        return true;
    }

    /// The image's samples through its filters, every row whole: 8 bits a sample, or 1 bit of grey
    /// (0 black) spread to 0 and 255.
    bool as_samples(Stream *str, int bits) {
        const int n = image->components, width = image->width, height = image->height;
        const std::size_t line = bits == 8 ? std::size_t(width) * n : (std::size_t(width) + 7) / 8;
        if (line > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return false;
        cv::Mat samples(height, width, n == 1 ? CV_8UC1 : CV_8UC3);
        std::vector<unsigned char> packed(bits == 8 ? 0 : line);
        str->reset();
        bool whole = true;
        for (int y = 0; whole && y < height; ++y) {
            unsigned char *into = bits == 8 ? samples.ptr<unsigned char>(y) : packed.data();
            std::size_t have = 0;
            while (have < line) {
                const int got = str->doGetChars(static_cast<int>(line - have), into + have);
                if (got <= 0)
                    break;
                have += static_cast<std::size_t>(got);
            }
            whole = have == line;
            if (whole && bits == 1) {
                unsigned char *row = samples.ptr<unsigned char>(y);
                for (int x = 0; x < width; ++x)
                    row[x] = (packed[static_cast<std::size_t>(x) >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
            }
        }
        str->close();
        if (!whole)
            return false;
        image->samples = std::move(samples);
        return true;
    }
};

bool stop_looking(void *device) {
    return static_cast<ImageOnly *>(device)->other;
}

} // namespace

struct PdfImagePages::Parts {
    std::size_t bytes = 0;
    std::unique_ptr<PDFDoc> doc;
};

PdfImagePages::PdfImagePages(const std::string &bytes) : parts_(std::make_unique<Parts>()) {
    parts_->bytes = bytes.size();
    // The document reads the caller's bytes where they are; they outlive it.
    parts_->doc = std::make_unique<PDFDoc>(
        new MemStream(bytes.data(), 0, static_cast<Goffset>(bytes.size()), Object(objNull)));
}

PdfImagePages::~PdfImagePages() = default;

std::optional<PdfPageImage> PdfImagePages::sole_image(int index, long long max_pixels, double min_dpi,
                                                      double max_dpi) {
    PDFDoc &doc = *parts_->doc;
    if (!doc.isOk() || index < 0 || index >= doc.getNumPages())
        return std::nullopt;
    ImageOnly device(max_pixels, static_cast<long long>(parts_->bytes));
    // At 72 to the inch, the device's units are the upright page's points; drawn as the page is
    // drawn to be shown (its crop box, its own turn, not for printing).
    doc.displayPage(&device, index + 1, 72, 72, 0, false, true, false, stop_looking, &device);
    if (device.other || !device.image || device.image->width == 0)
        return std::nullopt;
    PdfPageImage &image = *device.image;
    const double cols = image.transposed ? image.height : image.width;
    const double dpi = cols / image.across_pt * 72;
    if (dpi < min_dpi || dpi > max_dpi)
        return std::nullopt;
    return std::move(device.image);
}

} // namespace varitask
