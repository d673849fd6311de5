#pragma once

#include "sheets/sheet_layout.h"

#include <string>
#include <vector>

class QPainter;

namespace varitask {

/// Draws the sheet on a painter whose coordinates are PDF points of the page (vector squares for
/// the marks and the QR code, outlines for the boxes).
void draw_answer_sheet(QPainter &painter, const SheetLayout &layout);

/// The QR code of a text as modules: rows of true (dark) and false, without the quiet zone.
std::vector<std::vector<bool>> qr_modules(const std::string &text);

} // namespace varitask
