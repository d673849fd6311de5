#pragma once

// The forms a unit takes after a number ("1 рубль", "2 рубля", "5 рублей"), for the check that a
// question's drawn numbers agree with the units after them.

#include <string>

namespace varitask::checks::detail {

/// The first unit of the table (рубль, час, минута, километр, деталь, ...) that stands after a
/// whole number in a form the number does not take ("63 рублей", "5 рубля"), as a message
/// (UTF-8); empty when every one agrees. `line` is windows-1251 in lower case. A number after a
/// word that asks the genitive ("более", "около", "из", ...) is left alone, and so is a decimal.
std::string unit_disagreement(const std::string &line);

} // namespace varitask::checks::detail
