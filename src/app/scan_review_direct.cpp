// The scan review dialog linked in: for the window's tests, which link the grading code itself.
#include "app/scan_review_dialog.h"
#include "app/scan_review_open.h"

namespace varitask::app {

ScanReviewDialog *new_scan_review_dialog(const std::filesystem::path &folder, QWidget *parent) {
    return new ScanReviewDialog(folder, parent);
}

} // namespace varitask::app
