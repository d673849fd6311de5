#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varitask {

/// The largest scan page read: 80 million pixels (A4 at 900 dpi). A larger image is refused from
/// its header, before any of it is decoded, so a damaged or hostile file cannot claim gigabytes.
inline constexpr std::int64_t max_scan_pixels = 80'000'000;
/// The largest scan file read.
inline constexpr std::uintmax_t max_scan_bytes = 512ull << 20;
/// The most pages a TIFF file is read for: a feeder's pile of a whole year's classes is far fewer,
/// and each further page costs a walk through the pages before it.
inline constexpr int max_tiff_pages = 2000;
/// The largest image a PDF page may show: 320 million pixels (A4 at 1800 dpi). Drawing a page
/// decodes its images whole whatever the resolution it is drawn at, so a larger one is refused
/// from its declaration, before the page is drawn.
inline constexpr long long max_pdf_image_pixels = 320'000'000;
/// PDF pages are rendered at this resolution (lowered for a page too large for max_scan_pixels).
inline constexpr double pdf_render_dpi = 200;

/// One page of a scan, grey (8 bits), or why it cannot be read.
struct ScanPage {
    int page = 1;      ///< 1-based within its file
    cv::Mat grey;      ///< empty when the page cannot be read
    double dpi = 0;    ///< known for a rendered PDF page, 0 for an image (estimated from its size)
    std::string error; ///< why the page cannot be read (empty when it can)
    bool last = false; ///< the file's pages end here whatever it claims (read no further)
};

/// What kind of file a scan is, from its first bytes.
enum class ScanKind { png, jpeg, tiff, bmp, pdf, unknown };
ScanKind scan_kind(const std::string &bytes);

/// The scan files named: files as they are, folders by their images and PDFs (sorted, not
/// recursive). Refused, naming it, for a name that does not exist.
std::vector<std::filesystem::path> scan_files(const std::vector<std::string> &names);

/// The bytes of a scan; refused, naming the file, when it is missing, empty, unreadable or
/// larger than max_scan_bytes.
std::string read_scan_bytes(const std::filesystem::path &file);

/// The pages of a scan's bytes, one after the other (a PDF page is rendered only when its turn
/// comes). Refused (without the file's name, which the caller adds) when the file as a whole is
/// no scan: not an image or PDF, truncated, too large, a PDF with no pages. A page that alone is
/// broken comes with its `error` set, and the pages after it still come.
void read_scan_pages(const std::string &bytes, const std::function<void(ScanPage &)> &each);

/// A scan's pages, each decoded when asked on whatever thread asks (a PDF page rendered, an image
/// of a TIFF decoded): the pages of one file read on several threads at once. Opening refuses
/// what read_scan_pages refuses of the file as a whole; page(i) gives what read_scan_pages gives
/// as its page i + 1, and refuses a single image that cannot be decoded.
class ScanPages {
public:
    explicit ScanPages(std::shared_ptr<const std::string> bytes);
    ~ScanPages();
    ScanPages(const ScanPages &) = delete;
    ScanPages &operator=(const ScanPages &) = delete;
    ScanKind kind() const;
    int count() const;
    /// The page of index `index` (0-based); safe to call from several threads at once.
    ScanPage page(int index) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

/// Readies Qt's image readers on the calling thread, before any worker decodes a page: Qt takes the
/// first thread that asks it for anything as its main thread and keeps its image plugins there to
/// the end of the process, so a worker that asked first would leave them with a thread long gone
/// (the exit then freed its data twice now and then: "corrupted double-linked list").
void prepare_image_readers();

/// The content hash of a scan's bytes (SHA-256, hex): the same scan under another name is the
/// same scan.
std::string content_hash(const std::string &bytes);

} // namespace varitask
