#pragma once
// A PDF read back as a reader shows it: its pages, their text, and the colours of their pixels.

#include <QColor>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace varitask::testing {

struct Pdf {
    std::unique_ptr<poppler::document> doc;
    explicit Pdf(const std::filesystem::path &file) : doc(poppler::document::load_from_file(file.string())) {}
    explicit Pdf(const std::string &bytes)
        : doc(poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size()))) {}
    int pages() const { return doc ? doc->pages() : 0; }
    std::string text(int page) const {
        std::unique_ptr<poppler::page> p(doc->create_page(page));
        poppler::byte_array bytes = p->text().to_utf8();
        return std::string(bytes.begin(), bytes.end());
    }
    /// Pixels of the page (rendered at 72 dpi) near the colour, in the band of rows [top, bottom).
    int pixels_of(int page, QColor colour, int top, int bottom) const {
        std::unique_ptr<poppler::page> p(doc->create_page(page));
        poppler::page_renderer renderer;
        poppler::image image = renderer.render_page(p.get(), 72, 72);
        int count = 0;
        for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
            const auto *row =
                reinterpret_cast<const unsigned char *>(image.const_data() + y * image.bytes_per_row());
            for (int x = 0; x < image.width(); ++x) {
                const unsigned char *px = row + 4 * x; // BGRA
                if (std::abs(px[2] - colour.red()) < 12 && std::abs(px[1] - colour.green()) < 12 &&
                    std::abs(px[0] - colour.blue()) < 12)
                    ++count;
            }
        }
        return count;
    }
};

} // namespace varitask::testing
