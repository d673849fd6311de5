#pragma once

#include <optional>
#include <string>

namespace varitask {

/// What a sheet's QR code says: the plain text "VT:<series id>:<variant>:<page>".
struct SheetCode {
    std::string series;
    int variant = 0;
    int page = 0;
};

/// The QR payload of a sheet.
std::string sheet_payload(const std::string &series, int variant, int page);

/// A QR payload read back; empty when it is not a sheet's (another prefix, no series id, a
/// variant or page that is not a whole number of at most six digits).
std::optional<SheetCode> parse_sheet_payload(const std::string &payload);

} // namespace varitask
