#pragma once

// tochka on a finished HTML text.
#include "common.h"
#include "core/number_text.h"

namespace varitask::fuzz::tochka_target {

inline void run(std::string_view input) {
    varitask::tochka(input);
}

} // namespace varitask::fuzz::tochka_target
