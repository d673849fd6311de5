#include "outside_files.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <cstdio>

namespace outside {

std::string pdf_of_jpegs(const std::vector<cv::Mat> &pages, double dpi, int quality) {
    std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    const std::size_t objects = 2 + 3 * pages.size();
    offsets.resize(objects + 1);
    auto begin = [&](std::size_t n) {
        offsets[n] = pdf.size();
        pdf += std::to_string(n) + " 0 obj\n";
    };
    begin(1);
    pdf += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    begin(2);
    pdf += "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [";
    for (std::size_t i = 0; i < pages.size(); ++i)
        pdf += std::to_string(3 + 3 * i) + " 0 R ";
    pdf += "] >>\nendobj\n";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const cv::Mat &img = pages[i];
        std::vector<unsigned char> jpeg;
        cv::imencode(".jpg", img, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
        const double w = img.cols * 72.0 / dpi, h = img.rows * 72.0 / dpi;
        char size[64];
        std::snprintf(size, sizeof size, "%.3f %.3f", w, h);
        const std::size_t n = 3 + 3 * i;
        char draw[96];
        std::snprintf(draw, sizeof draw, "q %.3f 0 0 %.3f 0 0 cm /Scan Do Q", w, h);
        begin(n);
        pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(size) +
               "] /Resources << /XObject << /Scan " + std::to_string(n + 2) + " 0 R >> >> /Contents " +
               std::to_string(n + 1) + " 0 R >>\nendobj\n";
        begin(n + 1);
        pdf += "<< /Length " + std::to_string(std::string(draw).size()) + " >>\nstream\n" + draw +
               "\nendstream\nendobj\n";
        begin(n + 2);
        pdf += "<< /Type /XObject /Subtype /Image /Width " + std::to_string(img.cols) + " /Height " +
               std::to_string(img.rows) + " /ColorSpace " +
               (img.channels() == 3 ? "/DeviceRGB" : "/DeviceGray") +
               " /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) +
               " >>\nstream\n";
        pdf.append(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
        pdf += "\nendstream\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n <= objects; ++n) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

namespace {

void put16(std::string &s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
void put32(std::string &s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void set32(std::string &s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

} // namespace

std::string tiff_of(const std::vector<cv::Mat> &pages, double dpi, bool one_bit) {
    std::string t = "II";
    put16(t, 42);
    std::size_t next_at = t.size(); // where the offset of the next directory goes
    put32(t, 0);
    for (const cv::Mat &page : pages) {
        const std::size_t data_at = t.size();
        if (one_bit) {
            // WhiteIsZero, as fax machines write: a set bit is black.
            for (int y = 0; y < page.rows; ++y) {
                const unsigned char *row = page.ptr<unsigned char>(y);
                for (int x = 0; x < page.cols; x += 8) {
                    unsigned char byte = 0;
                    for (int b = 0; b < 8 && x + b < page.cols; ++b)
                        if (row[x + b] < 128)
                            byte |= static_cast<unsigned char>(0x80 >> b);
                    t += static_cast<char>(byte);
                }
            }
        } else {
            for (int y = 0; y < page.rows; ++y)
                t.append(reinterpret_cast<const char *>(page.ptr<unsigned char>(y)),
                         static_cast<std::size_t>(page.cols));
        }
        const std::size_t bytes = t.size() - data_at;
        if (t.size() % 2)
            t += '\0';
        const std::size_t res_at = t.size();
        put32(t, static_cast<std::uint32_t>(dpi * 100));
        put32(t, 100);
        set32(t, next_at, static_cast<std::uint32_t>(t.size()));
        struct Entry {
            std::uint16_t tag, type;
            std::uint32_t value;
        };
        const std::vector<Entry> entries = {
            {256, 4, static_cast<std::uint32_t>(page.cols)},
            {257, 4, static_cast<std::uint32_t>(page.rows)},
            {258, 3, one_bit ? 1u : 8u},
            {259, 3, 1},
            {262, 3, one_bit ? 0u : 1u},
            {273, 4, static_cast<std::uint32_t>(data_at)},
            {277, 3, 1},
            {278, 4, static_cast<std::uint32_t>(page.rows)},
            {279, 4, static_cast<std::uint32_t>(bytes)},
            {282, 5, static_cast<std::uint32_t>(res_at)},
            {283, 5, static_cast<std::uint32_t>(res_at)},
            {296, 3, 2},
        };
        put16(t, static_cast<std::uint16_t>(entries.size()));
        for (const Entry &e : entries) {
            put16(t, e.tag);
            put16(t, e.type);
            put32(t, 1);
            if (e.type == 3) {
                put16(t, static_cast<std::uint16_t>(e.value));
                put16(t, 0);
            } else {
                put32(t, e.value);
            }
        }
        next_at = t.size();
        put32(t, 0);
    }
    return t;
}

} // namespace outside
