#pragma once

#include "core/random_stream.h"
#include "core/state.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace varitask {

/// The relation sign of an inequality: where it stands and how the display shows it.
struct InequalitySign {
    std::size_t position = 0; ///< 1-based position in the text; 0 while no sign has been found
    std::string shown;        ///< "<", ">", "<u><</u>" (for "[") or "<u>></u>" (for "]")
};

/// The sign of a text: the first "]" if there is one, else the first "[", else the first ">",
/// else the first "<". `start` is kept when the text has none of them.
InequalitySign find_inequality_sign(std::string_view text, const InequalitySign &start = {});

/// One inequality through kv_ur: its sign is replaced by "=", the engine runs on the result
/// with `param_line`, and in display mode "n" the shown sign goes back in place of the first "="
/// of the engine's text. `sign` receives the sign found, so the halves of a system of
/// inequalities can be treated one after the other with one value. A text without a sign of its
/// own is refused, naming it: the position found in another half would replace whatever
/// character stands there.
std::string inequality(ProgramState &s, RandomStream &draws, const std::string &text,
                       const std::string &param_line, InequalitySign &sign);

/// The same for a single inequality.
std::string inequality(ProgramState &s, RandomStream &draws, const std::string &text,
                       const std::string &param_line);

} // namespace varitask
