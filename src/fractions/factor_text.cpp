#include "fractions/factor_text.h"

#include "fractions/markup.h"

namespace varitask {
namespace {

/// Every character a size text ("12", " 10.5", "1E1") may hold.
constexpr std::string_view size_characters = "0123456789.+-ED \t";

bool starts_at(std::string_view text, std::size_t i, std::string_view what) {
    return text.substr(i, what.size()) == what;
}

/// The length of the size opener ("{12/", "{10.5/") at i, 0 when there is none.
/// Only the characters a size can hold are looked at, so a text of many "{" costs one look each.
std::size_t opener_at(std::string_view text, std::size_t i) {
    if (text[i] != '{')
        return 0;
    std::size_t slash = text.find_first_not_of(size_characters, i + 1);
    if (slash == std::string_view::npos || text[slash] != '/' ||
        !is_point_size(text.substr(i + 1, slash - i - 1)))
        return 0;
    return slash + 1 - i;
}

/// True when the "(" right after the first opener and the ")" right before the first "}" are one
/// pair, and nothing but blanks follows that "}": "{12/(x+ 5)}" is the group x+5 as a whole,
/// while "{12/(x+1)(x-2)}" and "{12/(x+1)}{s/2}" keep their parentheses.
bool enclosed_whole(std::string_view text, std::size_t open) {
    std::size_t close = text.find('}');
    if (open == 0 || text.size() <= open || text[open] != '(' || close == std::string_view::npos ||
        close < open + 2 || text[close - 1] != ')')
        return false;
    int depth = 0;
    for (std::size_t i = open; i < close; ++i) {
        depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
        if (depth == 0 && i != close - 1)
            return false;
    }
    return text.find_first_not_of(' ', close + 1) == std::string_view::npos;
}

} // namespace

std::string plain_text(std::string_view text, std::string &root_kind, bool is_denominator) {
    std::size_t first_open = text.empty() ? 0 : opener_at(text, 0);
    bool drop_parentheses = enclosed_whole(text, first_open);
    std::size_t first_close = text.find('}');
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t opener = opener_at(text, i)) {
            i += opener;
        } else if (starts_at(text, i, "sq/")) {
            i += 3;
            if (!is_denominator)
                root_kind = "1";
            else
                root_kind = root_kind == "1" || root_kind == "3" ? "3" : "2";
        } else if (starts_at(text, i, "{s/")) {
            i += 3;
            plain += '^';
        } else if (text[i] == ' ' || text[i] == '}') {
            ++i;
        } else if (drop_parentheses && (i == first_open || i + 1 == first_close)) {
            ++i; // the outer "(" and ")"
        } else {
            plain += text[i++];
        }
    }
    return plain;
}

std::string negated(std::string_view text) {
    std::string turned;
    std::size_t start = 0;
    if (!text.empty() && text[0] == '-')
        start = 1; // the leading "-" goes
    else if (text.empty() || text[0] != '+')
        turned = "-"; // a leading "+" turns into the "-" itself
    int depth = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && c == '-')
            c = '+';
        else if (depth == 0 && c == '+')
            c = '-';
        turned += c;
    }
    return turned;
}

} // namespace varitask
