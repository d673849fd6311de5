#pragma once

#include <string>
#include <vector>

namespace varitask {

/// One cell of a CSV file (RFC 4180): quoted when it holds a comma, a quote or a line break, its
/// quotes doubled. Every CSV the program writes (the key, the grades, the box readings) quotes
/// its cells here. A text a spreadsheet would take for a formula (one that starts with "=", "+",
/// "-", "@", a tab or a carriage return, other than a plain number or fraction such as "-2.5" or "-7/4") is
/// written with a "'" before it, so that a name or an answer in the table is only ever shown, never run.
std::string csv_cell(const std::string &utf8);

/// The cells quoted and joined with commas, then `line_end` ("\r\n" or "\n").
std::string csv_line(const std::vector<std::string> &cells, const char *line_end);

} // namespace varitask
