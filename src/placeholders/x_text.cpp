#include "placeholders/x_text.h"

#include "core/number_text.h"
#include "placeholders/formula_segments.h"
#include "placeholders/otv_drob.h"
#include "placeholders/scan_placeholders.h"

namespace varitask {

std::string x_text(ProgramState &s, Services &services, RandomStream &draws, float zapret) {
    if (s.display_mode != "o")
        return "";
    // The scanner does not visit the last characters (the "r>" of the closing "<br>"); they are
    // put back as they stand.
    ScanResult scanned = scan_placeholders_with_rest(s, s.question_text, ScanMode::question);
    s.question_text = scanned.text + scanned.rest;

    std::string out = detail::replace_formula_segments(s.question_text, [&](const std::string &segment) {
        std::string content = segment;
        if (!content.empty() && content[0] == 'u') {
            s.kl_upr = 2;
            std::string fractions = content.substr(1);
            content = otv_drob(s, services, draws, fractions, zapret);
        }
        return detail::segment_picture(s, services, draws, content, zapret);
    });
    s.question_text = tochka(out);
    return " ";
}

} // namespace varitask
