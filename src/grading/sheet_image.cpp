// A graded sheet as an upright picture: for the annotated copies and for the teacher's review.
#include "grading/sheet_image.h"

#include "core/refused.h"

#include <opencv2/imgproc.hpp>

namespace varitask {

// Output pixels are turned into points by `to_page` and then into scan pixels by the frame, so
// turn and perspective are undone in one resampling. At 144 dpi, k is 2 and a sheet of 595 × 842
// points becomes 1190 × 1684 pixels.
cv::Mat upright_sheet(const ScanPage &page, const SheetFrame &frame, const SheetLayout &layout, double dpi) {
    const double k = dpi / 72;
    const cv::Matx33d to_page(1 / k, 0, 0, 0, 1 / k, 0, 0, 0, 1);
    const int w = static_cast<int>(layout.width_pt * k), h = static_cast<int>(layout.height_pt * k);
    cv::Mat upright;
    // The matrix already leads from output to source, which WARP_INVERSE_MAP states; without it
    // OpenCV would invert the matrix first. Places outside the scan come out white.
    cv::warpPerspective(page.grey, upright, cv::Mat(frame.page_to_image * to_page), cv::Size(w, h),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(255));
    return upright;
}

cv::Mat stored_sheet_image(const SeriesStore &store, const SeriesStore::PageReading &page, double dpi) {
    const std::string where = "the scan " + page.file + " page " + std::to_string(page.page);
    const std::string bytes = read_scan_bytes(page.file);
    // The stored reading belongs to these exact bytes; a changed file could show another sheet.
    if (content_hash(bytes) != page.hash)
        throw Refused(where + " has changed since it was graded");
    std::optional<SheetLayout> layout = store.sheet_layout(page.variant, page.sheet_page);
    if (!layout)
        throw Refused(where + ": the store holds no sheet of variant " + std::to_string(page.variant));
    cv::Mat upright;
    // A local type apart from Refused, thrown only to leave the page loop once `upright` is set.
    struct Found {};
    try {
        read_scan_pages(bytes, [&](ScanPage &p) {
            if (p.page != page.page)
                return;
            if (!p.error.empty())
                throw Refused(where + " " + p.error);
            SheetFrame frame;
            try {
                frame = locate_sheet(p.grey, p.dpi, *layout);
            } catch (const Refused &e) {
                // Adds the scan and page here, where they are known.
                throw Refused(where + " " + e.what());
            }
            upright = upright_sheet(p, frame, *layout, dpi);
            throw Found{}; // the pages after it need not be read
        });
    } catch (const Found &) {
        return upright;
    } catch (const Refused &e) {
        const std::string message = e.what();
        // Messages from the callback already begin with `where`; those from read_scan_pages name
        // no file and get it here.
        throw Refused(message.rfind(where, 0) == 0 ? message : "the scan " + page.file + " " + message);
    }
    // Reached when the loop ended without meeting the page number.
    throw Refused(where + " is not in the file");
}

} // namespace varitask
