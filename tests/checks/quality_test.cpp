#include "checks/quality.h"

#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varitask::checks {
namespace {

/// A built task with one keyed option (the first), as the attempt loop would leave it.
VariantTask with_options(std::vector<std::string> options, OptionMode option_mode = OptionMode::one_letter) {
    VariantTask t;
    t.question = "Q";
    for (std::string &o : options)
        o = cp(o);
    t.options = std::move(options);
    t.option_mode = option_mode;
    t.keyed_options = {0};
    return t;
}

VariantTask with_equation(const std::string &shown) {
    VariantTask t;
    t.expression = shown;
    t.shown_equation = shown;
    t.expression_cell = true;
    t.option_mode = OptionMode::none;
    return t;
}

VariantTask worded(const std::string &question, std::vector<std::string> options) {
    VariantTask t = with_options(std::move(options));
    t.question = cp(question);
    return t;
}

/// `html` the expression cell as the press writes it, when it is not the shown text itself.
VariantTask worded_equation(const std::string &question, const std::string &shown,
                            const std::string &html = "") {
    VariantTask t = with_equation(shown);
    t.question = cp(question);
    if (!html.empty())
        t.expression = html;
    return t;
}

struct FlawCase {
    const char *what;
    VariantTask task;
    // Selects the field of InstanceFlaws the row is about, so one table covers giveaway, ambiguous
    // and trivial. Other flaws of the same task are not looked at.
    std::string InstanceFlaws::*flaw;
    const char *found; ///< nullptr: none of the kind; else a part of the finding
};

TEST(QualityTest, FlawsOfOneInstance) {
    const std::vector<FlawCase> cases = {
        {"the only negative option", with_options({"-3", "4", "5", "7"}), &InstanceFlaws::giveaway,
         "the sign"},
        {"signs mixed", with_options({"-3", "4", "-5", "7"}), &InstanceFlaws::giveaway, nullptr},
        {"the only fraction among whole numbers", with_options({"3/4", "1", "2", "5"}),
         &InstanceFlaws::giveaway, "a common fraction"},
        {"the only decimal", with_options({"1,5", "1", "2", "5"}), &InstanceFlaws::giveaway, "a decimal"},
        {"two decimals", with_options({"1,5", "1,2", "2", "5"}), &InstanceFlaws::giveaway, nullptr},
        {"the only pair of another first number",
         with_options({"{ 3; 1};", "{ 2; 1};", "{ 2; 5};", "{ 2; -4};"}), &InstanceFlaws::giveaway,
         "the first number of the pair: 3 against 2"},
        {"pairs that differ", with_options({"{ 3; 1};", "{ 2; 1};", "{ 3; 5};", "{ 2; -4};"}),
         &InstanceFlaws::giveaway, nullptr},
        {"two options only", with_options({"-3", "4"}), &InstanceFlaws::giveaway, nullptr},
        {"a blank after the minus", with_options({"- 4", "1", "2", "3"}), &InstanceFlaws::ambiguous,
         "blank after its minus"},
        {"decimal commas where both roots are marked",
         with_options({"-2,2", "1", "4,5", "5,3"}, OptionMode::two_letters), &InstanceFlaws::ambiguous,
         "reads as the pair"},
        {"decimal commas for one root", with_options({"-2,2", "1", "4,5", "5,3"}, OptionMode::one_letter),
         &InstanceFlaws::ambiguous, nullptr},
        {"whole numbers where both roots are marked",
         with_options({"-2", "1", "4", "5"}, OptionMode::two_letters), &InstanceFlaws::ambiguous, nullptr},
        {"the solution is the one number shown", with_equation("x/5=1"), &InstanceFlaws::trivial,
         "the one number it shows"},
        {"the root stands beside a zero", with_equation("x-7=0"), &InstanceFlaws::trivial, "the one number"},
        {"an equation to solve", with_equation("2x-4=0"), &InstanceFlaws::trivial, nullptr},
        {"an equation whose root differs from its numbers", with_equation("x+3=5"), &InstanceFlaws::trivial,
         nullptr},
        {"no unknown left", with_equation("2+1"), &InstanceFlaws::trivial, "no unknown left"},
        {"a fraction equal to 1", with_options({"8/8", "1/2", "3/2", "2/3"}), &InstanceFlaws::trivial,
         "\"8/8\" is the whole number 1"},
        {"a whole number as a fraction", with_options({"3/4", "10/2", "3/2", "2/3"}), &InstanceFlaws::trivial,
         "\"10/2\" is the whole number 5"},
        {"proper fractions", with_options({"3/4", "1/2", "3/2", "2/3"}), &InstanceFlaws::trivial, nullptr},
        {"the only option of the kind the wording asks",
         worded("Найдите натуральный корень.", {"4", "-3", "2,5", "-1,5"}), &InstanceFlaws::giveaway,
         "the only natural option"},
        {"two options of the kind the wording asks",
         worded("Найдите натуральный корень.", {"4", "-3", "2", "-1,5"}), &InstanceFlaws::giveaway, nullptr},
        {"the key alone of the form (a; b), (b; a)",
         with_options({"{ 3; 1};{ 1; 3};", "{ 2; 1};{ 4; 5};", "{ 3; 5};{ 1; 2};", "{ 2; -4};{ 1; 1};"}),
         &InstanceFlaws::giveaway, "a pair and the same turned round"},
        {"every option of the form (a; b), (b; a)",
         with_options({"{ 3; 1};{ 1; 3};", "{ 2; 1};{ 1; 2};", "{ 3; 5};{ 5; 3};", "{ 2; -4};{ -4; 2};"}),
         &InstanceFlaws::giveaway, nullptr},
        {"a sum of roots of a linear equation", worded_equation("Найдите сумму корней уравнения.", "2x-4=0"),
         &InstanceFlaws::plural, "has one root"},
        {"a sum of roots over a double root",
         worded_equation("Найдите сумму корней уравнения.", "x^2-6x+9=0", "x<sup>2</sup>-6x+9=0"),
         &InstanceFlaws::plural, "the double root 3"},
        {"a sum of two roots",
         worded_equation("Найдите сумму корней уравнения.", "x^2-5x+6=0", "x<sup>2</sup>-5x+6=0"),
         &InstanceFlaws::plural, nullptr},
        {"\"если корней несколько\" over one root",
         worded_equation("Решите уравнение. Если корней несколько, укажите больший.", "2x-4=0"),
         &InstanceFlaws::plural, nullptr},
        {"a negative length", worded("Найдите сторону квадрата (в сантиметрах).", {"5", "-5", "10", "25"}),
         &InstanceFlaws::implausible, "\"-5\""},
        {"a zero price", worded("Сколько рублей стоит ручка?", {"12", "0", "10", "24"}),
         &InstanceFlaws::implausible, "\"0\""},
        {"a negative root", worded("Найдите корень уравнения.", {"5", "-5", "10", "25"}),
         &InstanceFlaws::implausible, nullptr},
        {"a negative count of solutions",
         worded("Сколько целых решений имеет неравенство?", {"4", "-2", "3", "7"}),
         &InstanceFlaws::implausible, "\"-2\""},
        {"no solutions as a count", worded("Сколько корней имеет уравнение?", {"2", "0", "1", "3"}),
         &InstanceFlaws::implausible, nullptr},
        {"\"несколько\" is no count",
         worded("Решите уравнение. Если корней несколько, укажите больший.", {"5", "-1", "2", "7"}),
         &InstanceFlaws::implausible, nullptr},
        {"a natural number of zero",
         worded("Найдите меньшее из двух натуральных чисел.", {"6", "0", "5", "8"}),
         &InstanceFlaws::implausible, "\"0\""},
        {"63 рублей", worded("Заплатили 63 рублей.", {"1", "2", "3", "4"}), &InstanceFlaws::agreement,
         "\"63 рубля\""},
        {"1 минут", worded("Прошла 21 минут.", {"1", "2", "3", "4"}), &InstanceFlaws::agreement,
         "\"21 минута\""},
        {"forms that agree",
         worded("Заплатили 63 рубля, 11 рублей, 5 рублей, 21 рубль за 2 часа и 12 минут.",
                {"1", "2", "3", "4"}),
         &InstanceFlaws::agreement, nullptr},
        {"a genitive after \"более\"", worded("Стоит более 63 рублей.", {"1", "2", "3", "4"}),
         &InstanceFlaws::agreement, nullptr},
        {"a term + 0", with_equation("x+0>0"), &InstanceFlaws::cosmetic, "\"+ 0\""},
        {"a factor 1", with_equation("1x-5=0"), &InstanceFlaws::cosmetic, "\"1x\""},
        {"two signs", with_equation("x+-5=0"), &InstanceFlaws::cosmetic, "\"+-\""},
        {"a minus before a negative value", with_equation("(4x - -16)(x-2)=0"), &InstanceFlaws::cosmetic,
         "\"--\""},
        {"numbers with zeros and ones", with_equation("10x+0.5=1"), &InstanceFlaws::cosmetic, nullptr},
        {"\"Отметьте\"", worded("Отметьте оба корня.", {"1", "2", "3", "4"}), &InstanceFlaws::marking,
         "Отметьте"},
        {"\"Укажите\"", worded("Укажите оба корня.", {"1", "2", "3", "4"}), &InstanceFlaws::marking, nullptr},
    };
    for (const FlawCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string found = instance_flaws(c.task, {}).*c.flaw;
        if (c.found == nullptr) {
            EXPECT_EQ(found, "");
        } else {
            EXPECT_NE(found.find(c.found), std::string::npos) << found;
        }
    }
}

struct RunsCase {
    const char *what;
    int runs;
    int distinct; ///< the runs go round this many instances
    bool warns;
};

TEST(QualityTest, DistinctInstancesOverTheRuns) {
    // What decides is how often an instance returns, not the bare number of instances. With 19 in
    // 200 runs each comes about 10 times, some 5% of the runs, and that warns; with 25 in 50 runs
    // each comes twice, 4%, and that does not.
    const std::vector<RunsCase> cases = {
        {"one instance in 200 runs", 200, 1, true},
        {"19 in 200 runs", 200, 19, true},
        {"40 in 200 runs", 200, 40, false},
        {"4 in 50 runs", 50, 4, true},
        {"8 in 50 runs: each in 12% of them", 50, 8, true},
        {"25 in 50 runs", 50, 25, false},
        {"every run its own in 2000 runs", 2000, 2000, false},
    };
    for (const RunsCase &c : cases) {
        SCOPED_TRACE(c.what);
        TaskQuality quality;
        for (int run = 0; run < c.runs; ++run) {
            // Adds a number from 2 to distinct + 1. With distinct 19, run 19 shows x+2 again like
            // run 0. No row has fewer runs than instances, so exactly distinct texts appear.
            VariantTask t = with_equation("x+" + std::to_string(run % c.distinct + 2) + "=1");
            quality.add(t, {});
        }
        EXPECT_EQ(quality.distinct(), c.distinct);
        std::vector<QualityFinding> findings = quality.findings();
        bool few = !findings.empty() && findings[0].what == "few distinct instances";
        EXPECT_EQ(few, c.warns);
        if (few) {
            EXPECT_NE(findings[0].example.find("x+"), std::string::npos);
        }
    }
}

TEST(QualityTest, VarietyIsCountedOverTheQuestionOptionsAside) {
    // One equation in 200 runs, its options shuffled and its distractors drawn anew every run:
    // one question, however many option lists.
    TaskQuality quality;
    for (int run = 0; run < 200; ++run) {
        VariantTask t = with_options({std::to_string(run % 7), "4", std::to_string(run % 5 + 10), "-1"});
        t.expression = "x+3=5";
        t.shown_equation = "x+3=5";
        std::rotate(t.options.begin(), t.options.begin() + run % 4, t.options.end());
        quality.add(t, {});
    }
    EXPECT_EQ(quality.distinct(), 1);
    EXPECT_EQ(quality.in_a_class(), 1);
    EXPECT_DOUBLE_EQ(quality.top_share(), 1.0);
    std::vector<QualityFinding> findings = quality.findings();
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].what, "few distinct instances");
    EXPECT_NE(findings[0].detail.find("1 distinct questions in 200 runs"), std::string::npos)
        << findings[0].detail;
    EXPECT_NE(findings[0].detail.find("1 in the first 30"), std::string::npos) << findings[0].detail;
}

TEST(QualityTest, TheClassNoteSaysWhyPupilsShareQuestions) {
    // Equally likely questions, drawn in turn: 30 of them give a class of 30 about 19.15 distinct
    // ones (30 * (1 - (29/30)^30)), and 2000 runs that met each of them often stand for all the
    // ranges give; 300 runs over 50 questions are no such bound; 200 questions need no note.
    struct Case {
        int questions, runs;
        const char *says; // nullptr: no note
    };
    const Case cases[] = {
        {30, 2000, "gets about 19.1 distinct questions"},
        {30, 2000, "its ranges give at most 30 distinct questions (2000 runs met no more)"},
        {50, 300, "its ranges gave 50 distinct questions in 300 runs"},
        {50, 300, "a class needs some 78"},
        {200, 2000, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.questions) + " questions, " + std::to_string(c.runs) + " runs");
        TaskQuality quality;
        for (int run = 0; run < c.runs; ++run)
            quality.add(with_equation("x+" + std::to_string(run % c.questions + 2) + "=1"), {});
        const std::string note = quality.class_note();
        if (c.says == nullptr)
            EXPECT_EQ(note, "");
        else
            EXPECT_NE(note.find(c.says), std::string::npos) << note;
    }
}

TEST(QualityTest, AFlawWarnsAboveItsShareOfTheRuns) {
    // Sign giveaways in 15 of 100 runs stay below the share chance gives; in 30 of 100 they warn.
    for (int giveaways : {15, 30}) {
        SCOPED_TRACE(giveaways);
        TaskQuality quality;
        for (int run = 0; run < 100; ++run) {
            VariantTask t =
                run < giveaways ? with_options({"-3", "4", "5", "7"}) : with_options({"-3", "4", "-5", "7"});
            // A question of its own makes each run a distinct instance. With two tasks repeating,
            // the list below could also hold the finding about few distinct instances.
            t.question = "Q" + std::to_string(run);
            quality.add(t, {});
        }
        std::vector<QualityFinding> findings = quality.findings();
        // The 20 just tells the inputs 15 and 30 apart.
        ASSERT_EQ(findings.size(), giveaways > 20 ? 1u : 0u);
        if (!findings.empty()) {
            EXPECT_EQ(findings[0].what, "giveaway options");
            EXPECT_NE(findings[0].detail.find("in 30 of 100 runs"), std::string::npos) << findings[0].detail;
            // The example must come from the first flawed run, run 0; no other question text here
            // contains Q0.
            EXPECT_NE(findings[0].example.find("Q0"), std::string::npos) << findings[0].example;
        }
    }
}

} // namespace
} // namespace varitask::checks
