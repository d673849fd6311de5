#pragma once

#include "grading/recognise.h"
#include "grading/scan_input.h"
#include "store/series_store.h"

#include <opencv2/core.hpp>

namespace varitask {

/// The sheet upright as printed, `dpi` pixels to the inch: the page image seen through the
/// sheet's frame, so that a point (x, y) of the layout is the pixel (x, y) × dpi / 72. Paper
/// white where the scan does not reach.
cv::Mat upright_sheet(const ScanPage &page, const SheetFrame &frame, const SheetLayout &layout, double dpi);

/// The upright sheet of a stored page, read again from its scan file. Refused, naming the scan
/// and page, when the file is gone, holds other bytes than the scan that was graded, or the page
/// is missing or no longer found as a sheet.
cv::Mat stored_sheet_image(const SeriesStore &store, const SeriesStore::PageReading &page, double dpi);

} // namespace varitask
