#pragma once

#include "variants/variant.h"

#include <string>
#include <string_view>

namespace varitask {

/// The text a reader sees in a content, as one line of UTF-8: a line break, a table's cells and
/// runs of blanks as one blank, a superscript after "^", a formula as its formula_text (a picture
/// the press left none of as its name in brackets); trimmed.
std::string plain_text(const Content &content, const Variant &v);

/// True when a content shows nothing: blanks only, no formula, no character.
bool shows_nothing(const Content &content, const Variant &v);

/// A formula picture as one line of text, as it reads: a fraction as "a/b" with brackets round a
/// part of more than one term, a root as "sqrt(...)", an underlined "<" as "<=". windows-1251.
std::string formula_text(const PictureFile &picture);

/// windows-1251 text as UTF-8 that XML can carry: control characters other than tab, line feed
/// and carriage return, which no XML document may hold, are dropped.
std::string xml_text(std::string_view cp1251);

/// A Unicode character as UTF-8.
std::string utf8_of(char32_t code);

} // namespace varitask
