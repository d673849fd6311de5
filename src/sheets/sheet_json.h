#pragma once

#include "sheets/sheet_layout.h"

#include <stdexcept>
#include <string>

namespace varitask {

/// A sheet's layout as the store keeps it and `sheets layout` prints it: one JSON object with the
/// variant, the page, "pdf_page" (null here: the store puts it in when the PDF is done), the corner
/// marks, the QR place and payload, the boxes with their names, the pupil's boxes, the write-in
/// boxes and the key. The series id and the printed texts are not kept.
std::string sheet_json(const SheetLayout &layout);

/// Why a kept sheet cannot be read back: "has no four corner marks", "cannot be read (...)".
struct SheetJsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A kept sheet read back (without its series id and texts); throws SheetJsonError.
SheetLayout sheet_from_json(const std::string &json);

} // namespace varitask
