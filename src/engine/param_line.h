#pragma once

#include "core/random_stream.h"

#include <array>
#include <string>
#include <string_view>

namespace varitask {

/// The ranges of the letters a to g read from a parameter line: width, start and decimals
/// (decimals only for f and g, from the optional "fz=" and "gz=").
struct LetterRanges {
    std::array<double, 7> width{}, start{}, decimals{};

    double &width_of(char letter) { return width[static_cast<std::size_t>(letter - 'a')]; }
    double &start_of(char letter) { return start[static_cast<std::size_t>(letter - 'a')]; }
    double &decimals_of(char letter) { return decimals[static_cast<std::size_t>(letter - 'a')]; }
};

/// The fixed line of the fractional engine: a 2..19, b -20..-3, c 1..10, d -10..-1, e -10..9,
/// f 1.0..70.9, g 1.0..1.9.
inline constexpr const char *fixed_param_line =
    "%a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;";

/// Reads a parameter line: the keys "a=", "as=", ... "gs=" in their fixed order, "fz=" and
/// "gz=" only when present, every field ended by ";". A field's end comes from counting
/// semicolons and its value from the first occurrence of its key, so a line whose keys and
/// semicolons do not line up is refused, naming the line and the key.
LetterRanges read_param_line(std::string_view line);

/// A value for a letter a..g from a fresh draw of the program's random source: integer letters
/// start + floor(width * r); f and g floor(10^decimals * (start + width * r)) / 10^decimals.
double draw_value(const LetterRanges &ranges, char letter, RandomStream &draws);

/// The same rule for a given draw r (single precision, widened exactly).
double value_for_draw(const LetterRanges &ranges, char letter, float r);

} // namespace varitask
