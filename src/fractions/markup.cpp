#include "fractions/markup.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/refused.h"

#include <algorithm>

namespace varitask {
namespace {

constexpr std::size_t none = std::string_view::npos;
constexpr double largest_size = 1000; // points; no picture holds more

std::string quoted(std::string_view text) {
    return "\"" + to_utf8(text) + "\"";
}

bool one_of(char c, std::string_view set) {
    return c != '\0' && set.find(c) != none;
}

} // namespace

std::vector<ElementMarkup> read_elements(std::string_view text) {
    std::vector<ElementMarkup> elements;
    std::size_t start = 0;
    for (;;) {
        std::size_t dr = text.find("{dr/", start);
        if (dr == none)
            break;
        // Both searches begin at this element's start, so a mark that belongs to a later element
        // is found beyond dr and counts as missing here.
        std::size_t ch = text.find("{ch}", start), zn = text.find("{zn}", start);
        std::string which = "element " + std::to_string(elements.size() + 1);
        if (ch == none || ch > dr)
            throw Refused(which + " has no \"{ch}\" before its \"{dr/\"");
        if (zn == none || zn > dr)
            throw Refused(which + " has no \"{zn}\" before its \"{dr/\"");
        // "{ch}" is four characters long, so zn == ch + 4 is an empty numerator and still allowed.
        // Anything less would make the length in the substr below wrap around.
        if (zn < ch + 4)
            throw Refused(which + " has its \"{zn}\" before its \"{ch}\"");
        ElementMarkup element;
        element.numerator = std::string(text.substr(ch + 4, zn - ch - 4));
        element.denominator = std::string(text.substr(zn + 4, dr - zn - 4));
        element.marker = std::string(text.substr(std::min(dr + 4, text.size()), 2));
        element.after_marker = dr + 6 < text.size() ? text[dr + 6] : '\0';
        elements.push_back(element);
        // Moves past "{dr" so that the same mark is not found again. The marker's own characters
        // stay in the range searched next.
        start = dr + 3;
    }
    std::string_view rest = text.substr(std::min(start, text.size()));
    if (rest.find("{ch}") != none || rest.find("{zn}") != none)
        throw Refused("an element after the last \"{dr/\" has no \"{dr/\" of its own");
    return elements;
}

Marker read_marker(std::string_view marker, char after_marker) {
    // A marker cut short by the end of the text leaves both characters '\0', matches no form below
    // and is returned unchanged.
    char first = marker.size() == 2 ? marker[0] : '\0';
    char second = marker.size() == 2 ? marker[1] : '\0';
    if (second == '}' && one_of(first, "-+=><*[]"))
        return {std::string(1, first), false};
    if (marker == " }")
        return {"}{", false};
    if (marker == "k}")
        return {" ", false};
    // Has to come before the next test, which also accepts "=k" and would lose the zero: "=k"
    // followed by "0" gives "=0", followed by anything else "=".
    if (second == 'k' && one_of(first, "=><[]") && after_marker == '0')
        return {std::string(1, first) + "0", true};
    if (second == 'k' && one_of(first, "-+=><*[]"))
        return {std::string(1, first), true};
    if (marker == " k")
        return {" ", true};
    if (second == 'k' && one_of(first, "3456789"))
        return {std::string(1, first), true};
    return {std::string(marker), false};
}

namespace {

/// The points of a size text, 0 when it is not a size.
double point_size(std::string_view size) {
    std::string digits(size);
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    double points = text_to_number(digits);
    // Zero is free to mean "not a size" because a real size is above it: "14" gives 14, while "0"
    // and "1001" both give 0.
    return is_number_text(digits) && points > 0 && points <= largest_size ? points : 0;
}

} // namespace

bool is_point_size(std::string_view size) {
    return point_size(size) > 0;
}

std::vector<Segment> read_segments(std::string_view line, const std::string &where) {
    std::vector<Segment> segments;
    std::size_t cursor = 0;
    for (;;) {
        std::size_t open = line.find('{', cursor), slash = line.find('/', cursor),
                    close = line.find('}', cursor);
        if (close == none) {
            if (open != none)
                throw Refused(where + " has a segment without \"}\": " + quoted(line.substr(open)));
            break;
        }
        if (open == none || open > close)
            throw Refused(
                where + " has a \"}\" outside a segment: " + quoted(line.substr(cursor, close + 1 - cursor)));
        if (slash == none || slash > close)
            throw Refused(where +
                          " has a segment without \"/\": " + quoted(line.substr(open, close + 1 - open)));
        if (slash < open)
            throw Refused(where +
                          " has a \"/\" outside a segment: " + quoted(line.substr(cursor, open - cursor)));
        std::string_view size = line.substr(open + 1, slash - open - 1);
        Segment segment;
        segment.text = std::string(line.substr(slash + 1, close - slash - 1));
        segment.smaller = size == "s";
        segment.size = segment.smaller ? 0 : point_size(size);
        if (!segment.smaller && segment.size == 0)
            throw Refused(where + " has the size " + quoted(size) +
                          ", which is neither \"s\" nor a number of points (above 0, at most 1000), in " +
                          quoted(line.substr(open, close + 1 - open)));
        segments.push_back(segment);
        cursor = close + 1;
    }
    return segments;
}

} // namespace varitask
