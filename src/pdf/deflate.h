#pragma once

#include <string>
#include <string_view>

namespace varitask::pdf {

/// The bytes in zlib format, as a PDF stream's FlateDecode filter reads them.
std::string deflated(std::string_view bytes);

} // namespace varitask::pdf
