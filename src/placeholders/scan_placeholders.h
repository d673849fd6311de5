#pragma once

#include "core/state.h"

#include <string>
#include <string_view>

namespace varitask {

/// Question text (x_text) or one answer option (otv_drob).
enum class ScanMode { question, answer };

/// What the placeholder scanner leaves: the scanned text and the characters its loop did not
/// reach (normally the text's last two).
struct ScanResult {
    std::string text;
    std::string rest;
};

/// The placeholder scanner of question texts and answer options. Placeholders "A0n", "A1n",
/// "A2n", "Asn" followed by one blank (consumed) become the number text of the entry; followed
/// by commands ("/s", "/v", "/p", "/d", "/z" with a table reference or digits, "/m") and closed
/// by "}" they become the value of the chain. Question mode also writes "^c" as a superscript
/// and drops the sign position of a value right after "r/". Sets krok to the last value built.
///
/// A placeholder followed by neither a blank nor a command is written as its value and the
/// character after it is read as text; a chain without a "}" after it stays as written.
ScanResult scan_placeholders_with_rest(ProgramState &s, std::string_view text, ScanMode mode);

/// The scanned text alone: the characters the loop does not reach are not copied.
std::string scan_placeholders(ProgramState &s, std::string_view text, ScanMode mode);

} // namespace varitask
