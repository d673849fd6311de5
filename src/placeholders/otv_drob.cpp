#include "placeholders/otv_drob.h"

#include "core/number.h"
#include "core/number_text.h"
#include "placeholders/formula_segments.h"
#include "placeholders/fraction_reduction.h"
#include "placeholders/positions.h"
#include "placeholders/scan_placeholders.h"

namespace varitask {
namespace {

/// "^" and the four characters after it: the first three read as a number, the fourth dropped.
std::string answer_superscripts(const std::string &text) {
    const detail::Positions t(text);
    std::string out;
    for (long i = 1; i <= t.length();) {
        if (t.at(i) != '^') {
            t.copy(i++, out);
            continue;
        }
        out += "<sup>" + unsigned_text(num_to_text(text_to_number(t.sub(i + 1, 3)))) + "</sup>";
        i += 5;
    }
    return out;
}

} // namespace

std::string otv_drob(ProgramState &s, Services &services, RandomStream &draws, std::string &otv_x,
                     float zapret) {
    if (s.display_mode != "o")
        return "";
    if (s.kl_upr == 2) {
        otv_x = reduce_fractions(otv_x);
        s.kl_upr = 0;
        return otv_x;
    }
    otv_x = scan_placeholders(s, otv_x, ScanMode::answer);
    otv_x = answer_superscripts(otv_x) + " ";
    std::string out = detail::replace_formula_segments(otv_x, [&](const std::string &content) {
        std::string img = detail::segment_picture(s, services, draws, content, zapret);
        if (!img.empty() && img.back() == '>')
            img.pop_back();
        return img + " align='absmiddle'>";
    });
    otv_x = tochka(out);
    return otv_x;
}

} // namespace varitask
