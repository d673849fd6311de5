#pragma once

#include <string>
#include <string_view>

namespace varitask {

/// The shared text-to-number rule: leading blanks skipped; an optional sign, digits and at most
/// one "." read with blanks between them skipped ("2 3" reads 23); an exponent ("E" or "D",
/// an optional sign, digits) belongs to the number; reading stops at the first character that
/// cannot continue it; a text with no number (the empty text too) reads 0.
double text_to_number(std::string_view text);

/// True when the whole text (surrounding blanks aside) is one number: sign, digits with at most
/// one point, optional exponent. The field reader returns such fields in their number form.
bool is_number_text(std::string_view text);

/// The number form of a field that is a number: "01" -> "1", "2.50" -> "2.5", ".5" -> "0.5".
std::string number_field_form(std::string_view text);

} // namespace varitask
