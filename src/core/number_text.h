#pragma once

#include <string>
#include <string_view>

namespace varitask {

/// The signed-blank number form: a blank before a non-negative number, "-" before a negative
/// one, no zero before the point (" .5"), 15 significant digits, trailing zeros dropped, an
/// exponent form at 10^15 and above and below 10^-4 (" 1E+15", " 1E-05").
std::string num_to_text(double x);

/// The same form for a single-precision value: 7 significant digits, exponent at 10^7.
std::string num_to_text(float x);

/// The text with its blanks (" ") taken out: "- 2" gives "-2".
std::string without_blanks(std::string_view text);

/// The number text without its sign blank: 7 gives "7" (a variant's number as its title shows it).
std::string plain_number(double value);

/// A number text without the blank a non-negative number carries for its sign: an exponent or a
/// number right after an opening bracket has no sign position ("x²", "(2x").
std::string unsigned_text(const std::string &number_text);

/// Decimal points of a finished HTML text to decimal commas; sentence dots (before a blank or
/// a tag) and image file names (".bmp") keep their dot.
std::string tochka(std::string_view c);

/// The leading run of the digits 0-9 of a text (empty when it does not start with one).
std::string vir_ch(std::string_view x_ch);

} // namespace varitask
