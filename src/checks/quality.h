#pragma once

// How a task reads to a class over many builds: how many different instances it has, whether its
// options give the answer away or read ambiguously, and whether an instance is trivial. Findings
// are warnings for the author, not faults of the key.
//
// Texts going in are windows-1251; the findings' texts coming out are UTF-8.

#include "variants/variant.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace varitask::checks {

/// What one built instance shows that gives the answer away or misleads; empty texts where it
/// shows nothing of the kind.
struct InstanceFlaws {
    std::string giveaway;  ///< the right option is the odd one out: in what
    std::string ambiguous; ///< an option reads two ways: which and why
    std::string trivial;   ///< the instance asks nothing: why
    /// an option besides the key (without options: the other root) satisfies the shown equation
    /// or inequality and is right under the wording as well: which
    std::string also_right;
    std::string plural; ///< plural wording ("сумма корней") over one root, a double root or none
    std::string implausible;    ///< zero or a negative option where a length, price, time or count is asked
    bool asks_quantity = false; ///< the question asks such a quantity (the key must be positive in every run)
    std::string agreement;      ///< a unit in the wrong form for the number before it ("63 рублей")
    std::string cosmetic;       ///< "+ 0", "1x" or "( 2x" in what is shown
    std::string marking;        ///< "Отметьте", which a press without options cannot ask
};

/// The flaws of one built task; `pictures` are its variant's (a formula reads as what it prints).
InstanceFlaws instance_flaws(const VariantTask &t, const std::vector<PictureFile> &pictures);

/// The instance as the pupil sees it: question, expression and the option texts, "|" between
/// them, formulas as what they print ("3/4") (windows-1251).
std::string seen_instance(const VariantTask &t, const std::vector<PictureFile> &pictures);

/// The question as the pupil reads it, options aside: question and expression, formulas as they
/// read, blanks dropped (windows-1251). Two instances that differ only in their options' order or
/// distractors ask the same question.
std::string seen_question(const VariantTask &t, const std::vector<PictureFile> &pictures);

/// One warning about a task over its runs.
struct QualityFinding {
    std::string what;    ///< "few distinct instances", "giveaway options", ...
    std::string detail;  ///< the figures (UTF-8)
    std::string example; ///< an instance that shows it (UTF-8), or empty
};

/// The rules of thumb a task is held to, for a class of 30.
struct QualityRules {
    /// Fewer distinct instances than runs / 10 (at most 20) warn: 20 in 200 runs.
    static int fewest_distinct(int runs);
    /// The most frequent question may take at most this share of the runs (3 pupils of 30).
    static constexpr double top_share = 0.10;
    /// A class: how many distinct questions its first this many runs ask is reported beside, with
    /// a note (not a warning) below `fewest_in_a_class`: a few pupils of the class share a question.
    static constexpr int class_size = 30;
    static constexpr int fewest_in_a_class = 25;
    /// Runs per distinct question beyond which the questions met are taken as all the ranges give.
    static constexpr int runs_per_question_for_all = 10;
    /// Giveaway options warn above this share of runs (chance alone gives a sign to one option
    /// of four in 1/8 of the runs).
    static constexpr double giveaway_share = 0.20;
    /// Trivial instances warn above this share of runs.
    static constexpr double trivial_share = 0.05;
    // An ambiguous option, and another answer that is also right, warn in any run: the same
    // template writes it again.
};

/// The runs of one task, gathered one by one.
class TaskQuality {
public:
    void add(const VariantTask &t, const std::vector<PictureFile> &pictures);

    int runs() const { return runs_; }
    /// Distinct questions as the pupil reads them (seen_question), over all runs and over the
    /// first runs of a class.
    int distinct() const { return static_cast<int>(seen_.size()); }
    int in_a_class() const { return static_cast<int>(class_questions_.size()); }
    /// The share of the runs the most frequent instance took.
    double top_share() const;
    /// How many distinct questions a class of 30 gets on average when its variants are drawn as
    /// these runs were: the sum over the questions met of 1 - (1 - share)^30.
    double expected_in_a_class() const;
    /// Why a class of 30 would share questions, when it gets fewer than `fewest_in_a_class` on
    /// average: how many questions the ranges give (at most, where the runs have met every one
    /// many times over) and about how many a class needs; empty otherwise (UTF-8).
    std::string class_note() const;

    /// The warnings under QualityRules, each with an example instance.
    std::vector<QualityFinding> findings() const;

private:
    struct Flaw {
        int count = 0;
        std::string first; ///< what the first instance that showed it showed
        std::string example;
    };
    int runs_ = 0;
    std::map<std::string, std::pair<int, std::string>> seen_; ///< question: runs, the first instance
    std::set<std::string> class_questions_;
    Flaw giveaway_, ambiguous_, trivial_, also_right_, plural_, implausible_, agreement_, cosmetic_, marking_;
    bool keys_positive_ = true; ///< the key was positive in every run that asks a quantity
};

} // namespace varitask::checks
