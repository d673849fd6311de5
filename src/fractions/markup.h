#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varitask {

/// One formula element as written: "{ch}" numerator "{zn}" denominator "{dr/" marker.
struct ElementMarkup {
    std::string numerator;
    std::string denominator;
    std::string marker;       ///< the two characters after "{dr/" (fewer at the end of the text)
    char after_marker = '\0'; ///< the character after them ('\0' at the end of the text)
};

/// The elements of an expression, in order; text between elements is ignored. Refused when an
/// element lacks its "{ch}" or "{zn}" before its "{dr/", and when a "{ch}" or "{zn}" follows the
/// last "{dr/" (an element never ended).
std::vector<ElementMarkup> read_elements(std::string_view text);

/// What the marker of an element means: the sign printed after it and whether a root covers the
/// whole element.
struct Marker {
    std::string sign_mark;
    bool whole_root = false;
};

/// Normalises a marker: "=}" and the other "}" forms give their sign, " }" gives "}{", "k}" a
/// blank, "=k" followed by "0" gives "=0" with a whole-element root, "+k" and the other "k" forms
/// their sign with a whole-element root, " k" a blank, "3k" to "9k" the root index. Any other
/// marker stays as it is and carries no root.
Marker read_marker(std::string_view marker, char after_marker);

/// One segment of a numerator or denominator: "{", a size, "/", its text, "}".
struct Segment {
    bool smaller = false; ///< size "s": the size of the segment before, minus 4
    double size = 0;      ///< points, when not smaller
    std::string text;
};

/// True when a segment's size text is a number of points (blanks aside), above 0 and at most 1000.
bool is_point_size(std::string_view size);

/// The segments of a numerator or denominator; characters between segments are ignored. Refused,
/// naming `where`, for a segment without "/" or "}", a "/" or "}" outside a segment, and a size
/// that is neither "s" nor a number of points.
std::vector<Segment> read_segments(std::string_view line, const std::string &where);

} // namespace varitask
