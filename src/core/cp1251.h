#pragma once

#include <string>
#include <string_view>

namespace varitask {

// Inside the program every text is windows-1251, one byte per character, so the positions the
// rules count are byte positions. These are the only conversions, used at the edges.

/// UTF-8 to windows-1251. A character with no windows-1251 form is refused; `where` names the
/// place of the text in the message (a file and line, an argument).
std::string to_cp1251(std::string_view utf8, std::string_view where = "");

/// windows-1251 to UTF-8 (every byte has a form, except 0x98, which becomes U+FFFD).
std::string to_utf8(std::string_view cp1251);

/// True when the bytes are well-formed UTF-8 and hold at least one multi-byte character.
bool looks_like_utf8(std::string_view bytes);

/// Shorthand for tests and literals: a UTF-8 literal as windows-1251.
inline std::string cp(std::string_view utf8) {
    return to_cp1251(utf8);
}

} // namespace varitask
