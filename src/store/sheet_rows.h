#pragma once
// A sheet's layout as the store keeps it (JSON text in the sheets table), read back with every
// value checked: the store may have been damaged or edited by hand.

#include "exports/answer_sheet.h"

#include <stdexcept>
#include <string>

namespace varitask::detail {

/// What is wrong with a stored value, said for the teacher ("its boxes: a rectangle ...").
class DamagedRow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The layout of the sheet the store keeps for `variant`: an object of every field with its type,
/// numbers within their ranges, rectangles well formed (x0 < x1, y0 < y1, on a page). Throws
/// DamagedRow when any is not.
SheetLayout sheet_from_json(const std::string &text, int variant);

} // namespace varitask::detail
