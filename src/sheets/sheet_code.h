#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

/// The sheet's second code, read when its QR code is not (a fold, a spill, a torn corner): the
/// variant (10 bits), the sheet's page (2 bits) and 12 bits of a hash of the series id, then a
/// CRC-8 of those 24 bits; printed as a row of boxes, black for 1. Refused for a variant beyond
/// what 10 bits hold.
inline constexpr std::size_t code_bit_count = 32;
std::vector<bool> code_bits(const std::string &series, int variant, int page);

/// The variant and page that bits read from a sheet of the series `series` stand for; empty
/// when their CRC or the series' hash does not hold.
struct CodeBitsRead {
    int variant = 0, page = 1;
};
std::optional<CodeBitsRead> read_code_bits(const std::vector<bool> &bits, const std::string &series);

} // namespace varitask
