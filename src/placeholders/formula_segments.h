#pragma once

#include <functional>
#include <string>

namespace varitask::detail {

/// The formula pass of question texts and answer options: every "&" up to the first " | "
/// after it is one formula segment. Its content (from after "&" through the blank before "|")
/// goes to `picture`, whose text takes the place of the segment; the blank after "|" follows.
/// An "&" with no " | " after it is copied as it stands.
/// The text is taken as a copy: `picture` may change the program state the text came from.
std::string replace_formula_segments(std::string text,
                                     const std::function<std::string(const std::string &content)> &picture);

} // namespace varitask::detail
