#pragma once

#include <string>

namespace varitask {

/// Today's date in the short date form "dd.mm.yyyy".
std::string today_short_date();

} // namespace varitask
