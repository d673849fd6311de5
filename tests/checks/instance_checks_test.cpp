// What every built instance must show: options that read apart, a key that points at the answer.
#include "checks/instance_checks.h"
#include "variants/options.h"

#include <gtest/gtest.h>

namespace varitask::checks {
namespace {

TEST(ReadsAlike, BlanksDoNotTellTextsApart) {
    struct Case {
        const char *a, *b;
        bool alike;
    };
    const Case cases[] = {
        {"-2", "- 2", true}, {" 3", "3", true},     {"1 5", "15", true}, {"", " ", true},
        {"2", "-2", false},  {"0,5", "0.5", false}, {"x", "X", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reads_alike(c.a, c.b), c.alike) << '"' << c.a << "\" \"" << c.b << '"';
}

VariantTask task(std::vector<std::string> options, std::string key, std::string answer) {
    VariantTask t;
    t.options = std::move(options);
    t.key = std::move(key);
    t.answer = std::move(answer);
    t.answer_rule = "b";
    return t;
}

TEST(InstanceFaults, TableOfInstances) {
    struct Case {
        const char *what;
        VariantTask t;
        std::vector<std::string> faults;
    };
    VariantTask pair = task({"(1; 2)", "(3; 4)"}, "B", " 1");
    pair.pair_answer = true;
    VariantTask bare = task({"- 2", "-2"}, "", " 5");
    bare.option_mode = OptionMode::none;
    VariantTask exact = task({"1/2", "1/3"}, "B", ".5");
    exact.answer_rule = "v";
    const Case cases[] = {
        {"a sound instance", task({" 3", "- 2", " 5"}, "B", "-2"), {}},
        {"a decimal answer shown with a comma", task({"0,5", "1,5"}, "A", ".5"), {}},
        {"options that read alike", task({"- 2", " 3", "-2"}, "B", " 3"), {"two options read \"-2\""}},
        {"a key that points elsewhere",
         task({" 3", " 4"}, "A", " 4"),
         {"the key A does not point at the answer \" 4\""}},
        {"a key past the options",
         task({" 3", " 4"}, "C", " 4"),
         {"the key C does not point at the answer \" 4\""}},
        {"no key", task({" 3", " 4"}, "", " 4"), {"the key  does not point at the answer \" 4\""}},
        {"a pair answer has no text to point at", pair, {}},
        {"no options: neither check", bare, {}},
        {"an exact answer is not its option's text", exact, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(instance_faults(c.t), c.faults) << c.what;
}

// Options shown as pictures are told apart by how they read, not by their files' names.
TEST(InstanceFaults, PicturesOfOneFractionAreARepeat) {
    VariantTask t =
        task({"<img src='ImageF/www 4.bmp'>", "<img src='ImageF/www 5.bmp'>", "<img src='ImageF/www 6.bmp'>"},
             "A", "-1");
    t.answer_rule = "v";
    EXPECT_EQ(instance_faults(t, {"-2/2", "2/2", "2/2"}),
              std::vector<std::string>{"two options read \"2/2\""});
    EXPECT_EQ(instance_faults(t, {"-2/2", "2/2", "2/3"}), std::vector<std::string>{});
    EXPECT_EQ(instance_faults(t), std::vector<std::string>{}); // the names alone tell nothing
}

} // namespace
} // namespace varitask::checks
