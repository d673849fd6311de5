#include "placeholders/formula_segments.h"

#include "fractions/dr_ur.h"
#include "placeholders/positions.h"

namespace varitask::detail {

std::string replace_formula_segments(std::string text,
                                     const std::function<std::string(const std::string &content)> &picture) {
    const Positions t(text);
    std::string out;
    // The first " | " at or after `searched_from`, kept for the next "&": a text full of "&nbsp;"
    // is searched once, not once per "&".
    long searched_from = 0, next_bar = 0;
    for (long i = 1; i <= t.length(); ++i) {
        if (t.at(i) == '&') {
            // Once a search has returned 0 no bar lies ahead, so it is not repeated; a bar already
            // passed calls for a new one.
            if (searched_from == 0 || (next_bar != 0 && next_bar < i)) {
                next_bar = t.find(" | ", i);
                searched_from = i;
            }
            long bar = next_bar;
            if (bar != 0) {
                out += picture(std::string(t.sub(i + 1, bar - i)));
                // In "&ab | c" the bar match is at 4: the content is "ab ", i becomes 6, and the
                // loop goes on at "c".
                i = bar + 2; // the blank after "|", copied below
            }
        }
        t.copy(i, out);
    }
    return out;
}

std::string segment_picture(ProgramState &s, Services &services, RandomStream &draws,
                            const std::string &content, float zapret) {
    auto coef_A2 = s.coef_A2, coef_A1 = s.coef_A1, coef_A0 = s.coef_A0;
    auto coef_As = s.coef_As;
    auto factor_table = s.factor_table;
    double kof2 = s.kof2, kof1 = s.kof1, kof0 = s.kof0;

    s.n_pic += 1;
    s.kl_pic = zapret;
    std::string img = dr_ur(s, services, draws, content, s.param_line);
    s.kl_pic = 0;

    s.coef_A2 = coef_A2;
    s.coef_A1 = coef_A1;
    s.coef_A0 = coef_A0;
    s.coef_As = coef_As;
    s.factor_table = factor_table;
    s.kof2 = kof2;
    s.kof1 = kof1;
    s.kof0 = kof0;
    return img;
}

} // namespace varitask::detail
