#pragma once

// An accepted answer text against a value: the text read as a number, and matched under its
// precision flag.

#include "checks/shown_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace varitask::checks::detail {

/// An answer text as a number: blanks, a sign, blanks, digits with one "." or ",", an exponent
/// ("E" or "D"), blanks; nothing else.
std::optional<Real> answer_value(std::string_view text);

/// The digits after the decimal separator of an answer text; -1 for an exponent form.
int decimals_of(std::string_view text);

/// What a precision flag asks of an answer.
struct Precision {
    std::string flag;
    bool cut = false;   ///< "n": cut, not rounded, to 5 decimals
    bool whole = false; ///< "c"
    int decimals = 0;   ///< a digit d (an empty flag or another letter counts as 0)

    explicit Precision(const std::string &f);

    /// How far a value may stand from v and still be v (relative above 1).
    Real tolerance(Real v) const;

    /// True when the answer a is the value v: equal within the tolerance, or under "n" v cut
    /// towards 0 to 5 decimals.
    bool matches(Real a, Real v) const;

    /// Empty when the answer text is written as the flag asks.
    std::string written_fault(std::string_view text) const;

    /// What a message adds about the flag: the cut of "n", else nothing.
    std::string described() const;
};

} // namespace varitask::checks::detail
