#pragma once

#include <string>
#include <string_view>

namespace varitask {

/// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line break, quotes
/// doubled. A text a spreadsheet would take for a formula (one that starts with "=", "+", "-",
/// "@", a tab or a carriage return, other than a plain number such as "-2.5") is written with a
/// "'" before it, so that a name or an answer in the table is only ever shown, never run.
std::string csv_field(std::string_view text);

} // namespace varitask
