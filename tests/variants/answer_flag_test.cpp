// The answer flag of a type line read once into what it means.
#include "variants/answer_flag.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(AnswerFlag, EveryFlagMeansOneThing) {
    struct Case {
        const char *flag, *rule;
        OptionMode mode;
        AnswerForm form;
        bool exact;
    };
    const Case cases[] = {
        {"d", "b", OptionMode::two_letters, AnswerForm::both_roots, false},
        {"x", "p", OptionMode::two_letters, AnswerForm::both_roots, false},
        {"z", "p", OptionMode::none, AnswerForm::value, false},
        {"e", "b", OptionMode::none, AnswerForm::value, false},
        {"B", "b", OptionMode::one_letter, AnswerForm::pairs, false},
        {"v", "v", OptionMode::one_letter, AnswerForm::value, true},
        {"b", "b", OptionMode::one_letter, AnswerForm::value, false},
        {"s", "s", OptionMode::one_letter, AnswerForm::value, false},
        {"n", "n", OptionMode::one_letter, AnswerForm::value, false},
    };
    for (const Case &c : cases) {
        FlagMeaning m = answer_flag(c.flag);
        EXPECT_EQ(m.answer_rule, c.rule) << c.flag;
        EXPECT_EQ(m.option_mode, c.mode) << c.flag;
        EXPECT_EQ(m.form, c.form) << c.flag;
        EXPECT_EQ(m.exact, c.exact) << c.flag;
        EXPECT_EQ(m.kl_sXY, c.form == AnswerForm::pairs ? 1.0F : 0.0F) << c.flag;
    }
}

} // namespace
} // namespace varitask
