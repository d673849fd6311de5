#include "engine/inequality.h"

#include "core/cp1251.h"
#include "core/refused.h"
#include "engine/kv_ur.h"

namespace varitask {

InequalitySign find_inequality_sign(std::string_view text, const InequalitySign &start) {
    // Found in this order, each one taking the place of the last: "<", ">", "[", "]".
    static const struct {
        char sign;
        const char *shown;
    } signs[] = {{'<', "<"}, {'>', ">"}, {'[', "<u><</u>"}, {']', "<u>></u>"}};
    InequalitySign found = start;
    for (const auto &s : signs) {
        std::size_t at = text.find(s.sign);
        // Positions count from 1, which leaves 0 free to mean no sign: in "x^2]4" the sign is at
        // 4.
        if (at != std::string_view::npos)
            found = {at + 1, s.shown};
    }
    return found;
}

std::string inequality(ProgramState &s, RandomStream &draws, const std::string &text,
                       const std::string &param_line, InequalitySign &sign) {
    InequalitySign none;
    InequalitySign own = find_inequality_sign(text, none);
    if (own.position == 0)
        throw Refused("the inequality \"" + to_utf8(text) +
                      "\" has no relation sign (<, >, [ for less or equal, ] for greater or equal); each "
                      "part of a system of inequalities needs its own");
    sign = own;

    std::string equation = text;
    equation[sign.position - 1] = '=';
    std::string result = kv_ur(s, draws, equation, param_line);
    if (s.display_mode == "n") {
        std::size_t eq = result.find('=');
        if (eq != std::string::npos)
            result.replace(eq, 1, sign.shown);
    }
    return result;
}

std::string inequality(ProgramState &s, RandomStream &draws, const std::string &text,
                       const std::string &param_line) {
    InequalitySign sign;
    return inequality(s, draws, text, param_line, sign);
}

} // namespace varitask
