#include "core/csv.h"

namespace varitask {

std::string csv_cell(const std::string &utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string::npos)
        return utf8;
    std::string out = "\"";
    for (char c : utf8) {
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
