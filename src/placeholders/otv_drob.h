#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"

#include <string>

namespace varitask {

/// The answer text of a display-mode "o" task; returns "" and changes nothing in any other
/// mode. `otv_x` receives the returned text.
///
/// Answer mode (kl_upr not 2), for one answer option: placeholders (answer mode), "^" + four
/// characters as a superscript of the first three, one blank appended, every formula segment
/// "&...  | " drawn by dr_ur with `zapret` as kl_pic and shown with align='absmiddle', decimal
/// commas last. The option's last two characters are not copied.
///
/// Fraction mode (kl_upr 2, set by x_text for a segment that begins with "u"): the fractions of
/// the markup reduced (reduce_fractions); kl_upr goes back to 0.
std::string otv_drob(ProgramState &s, Services &services, RandomStream &draws, std::string &otv_x,
                     float zapret);

} // namespace varitask
