#include "checks/quality.h"

#include "core/cp1251.h"

#include <gtest/gtest.h>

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

struct FlawCase {
    const char *what;
    VariantTask task;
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
        {"decimal commas where both roots are marked", with_options({"-2,2", "1", "4,5", "5,3"}, OptionMode::two_letters),
         &InstanceFlaws::ambiguous, "reads as the pair"},
        {"decimal commas for one root", with_options({"-2,2", "1", "4,5", "5,3"}, OptionMode::one_letter),
         &InstanceFlaws::ambiguous, nullptr},
        {"whole numbers where both roots are marked", with_options({"-2", "1", "4", "5"}, OptionMode::two_letters),
         &InstanceFlaws::ambiguous, nullptr},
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

TEST(QualityTest, AFlawWarnsAboveItsShareOfTheRuns) {
    // Sign giveaways in 15 of 100 runs stay below the share chance gives; in 30 of 100 they warn.
    for (int giveaways : {15, 30}) {
        SCOPED_TRACE(giveaways);
        TaskQuality quality;
        for (int run = 0; run < 100; ++run) {
            VariantTask t =
                run < giveaways ? with_options({"-3", "4", "5", "7"}) : with_options({"-3", "4", "-5", "7"});
            t.question = "Q" + std::to_string(run);
            quality.add(t, {});
        }
        std::vector<QualityFinding> findings = quality.findings();
        ASSERT_EQ(findings.size(), giveaways > 20 ? 1u : 0u);
        if (!findings.empty()) {
            EXPECT_EQ(findings[0].what, "giveaway options");
            EXPECT_NE(findings[0].detail.find("in 30 of 100 runs"), std::string::npos) << findings[0].detail;
            EXPECT_NE(findings[0].example.find("Q0"), std::string::npos) << findings[0].example;
        }
    }
}

} // namespace
} // namespace varitask::checks
