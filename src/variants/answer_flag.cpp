/*
 * Splits an answer flag into root rule, option mode and kl_sXY; an unlisted flag passes through as
 * the rule itself.
 */
#include "variants/answer_flag.h"

namespace varitask {

FlagMeaning answer_flag(const std::string &flag) {
    if (flag == "d")
        return {"b", 1, 0};
    if (flag == "x")
        return {"p", 1, 0};
    if (flag == "z")
        return {"p", 2, 0};
    if (flag == "e")
        return {"b", 2, 0};
    if (flag == "B")
        return {"b", 0, 1};
    return {flag, 0, 0};
}

} // namespace varitask
