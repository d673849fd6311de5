#pragma once

#include <string>
#include <string_view>

namespace varitask {

/// The plain polynomial text of a numerator or denominator (letters already replaced) for the
/// factor table: the size openers ("{12/", "{14/") go, "{s/" becomes "^", blanks and "}" go, and
/// parentheses that enclose the whole text go; "sq/" goes and marks the root in `root_kind` ("1"
/// for a numerator; for a denominator "3" after a numerator root, else "2"). The backslash that
/// closes a root stays.
std::string plain_text(std::string_view text, std::string &root_kind, bool is_denominator);

/// A polynomial text with its sign turned: the terms outside parentheses change sign
/// ("x-3" -> "-x+3", "-x+3" -> "x-3", "2(x+1)" -> "-2(x+1)").
std::string negated(std::string_view text);

} // namespace varitask
