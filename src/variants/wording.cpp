/*
 * Puts texts into the placeholders of a phrase and reduces its blanks to what a browser shows.
 */
#include "variants/wording.h"

#include "core/cp1251.h"

namespace varitask {

std::string worded(const char *utf8, const std::string &first, const std::string &second) {
    return put_in(cp(utf8), first, second);
}

std::string put_in(const std::string &text, const std::string &first, const std::string &second) {
    std::string out;
    out.reserve(text.size() + first.size() + second.size());
    // One pass over the phrase: the texts put in are not searched again, so a "%2" inside `first`
    // stays as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string as_shown(const std::string &text) {
    std::string out;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    // Runs are already down to one blank, so one pop is enough.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace varitask
