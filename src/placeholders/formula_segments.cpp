#include "placeholders/formula_segments.h"

#include "placeholders/positions.h"

namespace varitask::detail {

std::string replace_formula_segments(std::string text,
                                     const std::function<std::string(const std::string &content)> &picture) {
    const Positions t(text);
    std::string out;
    for (long i = 1; i <= t.length(); ++i) {
        if (t.at(i) == '&') {
            long bar = t.find(" | ", i);
            if (bar != 0) {
                out += picture(std::string(t.sub(i + 1, bar - i)));
                i = bar + 2; // the blank after "|", copied below
            }
        }
        t.copy(i, out);
    }
    return out;
}

} // namespace varitask::detail
