#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varitask {

// The engines and the blocks' question lines write their texts as HTML for the variant documents
// (windows-1251). These read that HTML as a browser does; read_content (variants/content.h) is
// built on them and reads the texts back for the exports. Two readers only look for a phrase in a
// question's words: wording() in asked_answer.cpp ("обыкновенной дробью", the roots' labels) and
// the quality checks ("десятичной дробью" in checks/quality.cpp).

/// A tag of an HTML text, as a browser reads it.
struct HtmlTag {
    std::size_t end = std::string_view::npos; ///< just past its ">"; npos when the text ends inside it
    std::string name;                         ///< lower case, without the "/" of a closing tag
    bool closing = false;                     ///< "</b>"
    std::vector<std::pair<std::string, std::string>> attributes; ///< names lower case, quotes removed

    /// The value of an attribute (as written), empty when the tag has none of that name.
    std::string attribute(std::string_view name) const;
};

/// True when the "<" at text[at] starts a tag as a browser reads it: followed by a letter, "/"
/// and a letter, "!" or "?". Any other "<" is text ("x-7<0").
bool starts_tag(std::string_view text, std::size_t at);

/// The tag that starts at text[at] (starts_tag is true there). A comment ("<!-- ... -->") ends
/// at its "-->"; a ">" inside a quoted attribute value does not end a tag.
HtmlTag read_tag(std::string_view text, std::size_t at);

/// One entity starting at text[at] == '&' ("&lt;", "&le;", "&#1072;", "&#x44F;"): the Unicode
/// character it stands for and its length; false when it is none (the "&" is then text).
bool decode_entity(std::string_view text, std::size_t at, char32_t &code, std::size_t &length);

/// The windows-1251 byte of a Unicode character; false when windows-1251 has none for it.
bool cp1251_byte(char32_t code, char &byte);

/// The HTML with every "<" that starts no tag written "&lt;", so that a parser stricter than a
/// browser's shows the text as the browser does.
std::string text_lt_escaped(std::string_view html);

} // namespace varitask
