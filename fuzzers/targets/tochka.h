#pragma once

// tochka on a finished HTML text.
#include "core/number_text.h"
#include "common.h"

namespace varitask::fuzz::tochka_target {

inline void run(std::string_view input) { varitask::tochka(input); }

} // namespace varitask::fuzz::tochka_target
