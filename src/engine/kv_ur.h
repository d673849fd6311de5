#pragma once

#include "core/random_stream.h"
#include "core/state.h"

#include <string>

namespace varitask {

/// The expression template engine: draws a value for every letter of the polynomial template `a`
/// from the parameter line `b`, fills the coefficient tables (cleared first unless kl_new is 1),
/// sets kof2, kof1, kof0 of (left side minus right side) and returns the display text when
/// display_mode is "n", otherwise " ". Refused, naming the template, for a template beyond the
/// tables' limits or without "=", and for a malformed parameter line.
std::string kv_ur(ProgramState &s, RandomStream &draws, const std::string &a, const std::string &b);

} // namespace varitask
