#pragma once

#include <string>

namespace varitask {

/// Fraction mode of otv_drob: reduces the fractions written in formula markup,
/// "{ch}{12/" numerator "}" ... "{zn}{12/" denominator "}". The number at the start of the
/// numerator and of the denominator (blanks, digits and signs) is divided by their greatest
/// common divisor; a numerator 1 or -1 before a letter is written "" or "-"; a denominator 1
/// becomes the short denominator "{zn}{1}". A fraction with the numerator 0 is removed with
/// everything up to the next fraction, or, when it is the last one, the rest of the text
/// becomes " | ". A fraction already written "{zn}{1}" is skipped. A numerator marker with no
/// denominator marker after it ends the pass and leaves the rest as it is.
std::string reduce_fractions(std::string text);

} // namespace varitask
