#pragma once

#include "variants/variant.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varitask {

/// An <img ...> tag of a document text, with the attributes the exports read.
struct ImageTag {
    std::size_t begin = 0, end = 0; ///< the tag is text[begin, end)
    std::string src;                ///< as written, quotes removed
    bool middle = false;            ///< align='absmiddle' (or 'middle'): centred on the text line
};

/// Every <img> tag of a windows-1251 HTML text, in order (tag and attribute names in any case,
/// values in single, double or no quotes). An unclosed tag ends the search.
std::vector<ImageTag> image_tags(std::string_view html);

/// The picture of the variant an image tag refers to; nullptr when the press left none of that name.
const PictureFile *find_picture(const Variant &v, std::string_view src);

/// One entity starting at text[at] == '&' ("&lt;", "&#1072;"): its windows-1251 text ("&nbsp;"
/// as a blank, a character windows-1251 lacks as "?") and its length; false when it is none.
bool decode_entity(std::string_view text, std::size_t at, std::string &out, std::size_t &length);

/// True when the "<" at text[at] starts a tag as a browser reads it: followed by a letter, "/",
/// "!" or "?". Any other "<" is text ("x-7<0").
bool starts_tag(std::string_view text, std::size_t at);

/// The HTML with every "<" that starts no tag written "&lt;", so that a parser stricter than a
/// browser's shows the text as the browser does.
std::string text_lt_escaped(std::string_view html);

/// The text a reader sees in an HTML fragment, as one line: tags dropped, a line break and runs of
/// blanks as one blank, entities decoded, a superscript after "^", a picture as its formula_text
/// when `v` holds it, else as its name in brackets; trimmed. windows-1251 in and out.
std::string plain_text(std::string_view html, const Variant *v = nullptr);

/// A formula picture as one line of text, as it reads: a fraction as "a/b" with brackets round a
/// part of more than one term, a root as "sqrt(...)", an underlined "<" as "<=". windows-1251.
std::string formula_text(const PictureFile &picture);

/// windows-1251 text as UTF-8 that XML can carry: control characters other than tab, line feed
/// and carriage return, which no XML document may hold, are dropped.
std::string xml_text(std::string_view cp1251);

/// The options the key entry names by letter ("A" .. "J"), as 0-based indexes in key order;
/// empty when the key names none (a key of option texts, or a letter beyond the options).
std::vector<std::size_t> keyed_options(const VariantTask &task);

/// What the pupil sees as the right answer, as HTML (windows-1251): the keyed options' texts
/// joined by "; ", or, where the key is no letters (no option list), the key entry itself.
std::string answer_html(const VariantTask &task);

} // namespace varitask
