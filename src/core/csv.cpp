#include "core/csv.h"

#include <string_view>

namespace varitask {
namespace {

/// "-2", "+0.5", "-3,25", "-7/4": a number or a fraction of whole numbers, which a spreadsheet
/// reads as a value and runs nothing of.
bool reads_as_number(std::string_view text) {
    std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    bool digits = false, point = false, over = false, denominator = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            (over ? denominator : digits) = true;
        } else if ((c == '.' || c == ',') && !point && !over) {
            point = true;
        } else if (c == '/' && digits && !point && !over) {
            over = true;
        } else {
            return false;
        }
    }
    return digits && (!over || denominator);
}

} // namespace

std::string csv_cell(const std::string &utf8) {
    std::string cell;
    if (!utf8.empty() && std::string_view("=+-@\t\r").find(utf8[0]) != std::string_view::npos &&
        !reads_as_number(utf8))
        cell = "'";
    cell += utf8;
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csv_line(const std::vector<std::string> &cells, const char *line_end) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i > 0 ? "," : "") + csv_cell(cells[i]);
    return line + line_end;
}

} // namespace varitask
