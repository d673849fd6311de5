#pragma once

#include "core/state.h"

#include <string>

namespace varitask {

/// The placeholders written in an expression template (the template dialect). A placeholder
/// not followed by "/" is replaced by the number text of its entry, the next character stays.
/// A placeholder followed by "/" starts a chain of five-character elements, "/" + command
/// letter + table reference, of which the last may be "/" + command letter + a literal (the
/// text up to "}", a signed decimal number, which ends the chain); "/m" + table reference takes
/// the absolute value of that entry. The span from the "A" through the first "}" becomes the
/// value's number text.
///
/// A chain without a "}", an element that is none of these, or one that runs past the "}" is
/// left as written, and the search goes on after it.
std::string fill_template_placeholders(ProgramState &s, std::string t);

} // namespace varitask
