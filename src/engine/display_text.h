#pragma once

#include "engine/kv_run.h"

#include <string>

namespace varitask::detail {

/// The task's HTML text: a second walk over " " + template + "  " that writes the values drawn
/// for the letters back in the order they were appended, tidies the signs by the letter classes
/// (a, c, f, g behind the written sign, 1 left out; b, d carry their sign; e drops a "+" only
/// for a negative value), sets x in bold and an exponent as a superscript.
std::string display_text(const KvRun &run);

} // namespace varitask::detail
