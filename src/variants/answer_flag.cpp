#include "variants/answer_flag.h"

namespace varitask {

FlagMeaning answer_flag(const std::string &flag) {
    if (flag == "d")
        return {"b", OptionMode::two_letters, 0, AnswerForm::both_roots, false};
    if (flag == "x")
        return {"p", OptionMode::two_letters, 0, AnswerForm::both_roots, false};
    if (flag == "z")
        return {"p", OptionMode::none, 0, AnswerForm::value, false};
    if (flag == "e")
        return {"b", OptionMode::none, 0, AnswerForm::value, false};
    if (flag == "B")
        return {"b", OptionMode::one_letter, 1, AnswerForm::pairs, false};
    return {flag, OptionMode::one_letter, 0, AnswerForm::value, flag == "v"};
}

} // namespace varitask
