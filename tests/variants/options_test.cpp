#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/number.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "variants/options.h"
#include "variants/term_shuffle.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <set>

namespace varitask {
namespace {

class OptionsTest : public ::testing::Test {
protected:
    // The neutral settings from which single tests depart. The fixed seed makes the tests that set
    // no seed of their own repeatable.
    void SetUp() override {
        s.answer_rule = "n";
        s.answer_precision = "n";
        s.display_mode = "n";
        draws.set_seed(11);
    }

    Options build(std::vector<const char *> lines, const std::string &answer, const std::string &second = "",
                  int mode = 0) {
        std::vector<std::string> texts;
        for (const char *line : lines)
            texts.push_back(cp(line));
        return build_options(s, services, draws, texts, answer, second, static_cast<OptionMode>(mode), roots,
                             "test block, task 1");
    }

    // Key letters count from A, so "C" gives index 2 of the option texts.
    static int letter_index(char letter) { return letter - 'A'; }

    ProgramState s;
    RecordingCanvas canvas{"/work"};
    Services services{&canvas, "/work"};
    RandomStream draws;
    SystemRoots roots{};
};

TEST_F(OptionsTest, CorrectOptionAndDistractors) {
    // Order and distractors depend on the draws, so many seeds are tried: one lucky order would
    // prove little.
    for (int seed = 1; seed <= 200; ++seed) {
        draws.set_seed(static_cast<std::uint64_t>(seed));
        Options o = build({"пр", "a", "a", "a"}, " 3");
        ASSERT_EQ(o.key.size(), 1u);
        ASSERT_EQ(o.texts.size(), 4u);
        EXPECT_EQ(o.texts[static_cast<std::size_t>(letter_index(o.key[0]))], " 3");
        std::set<std::string> seen;
        for (const std::string &t : o.texts) {
            EXPECT_TRUE(seen.insert(t).second) << "repeated option " << t;
            double v = text_to_number(t);
            // Fifteen whole values are possible: floor(15 r - 7) gives -7 for a draw of 0 and 7
            // for a draw just under 1.
            EXPECT_GE(v, -7);
            EXPECT_LE(v, 7);
        }
    }
}

TEST_F(OptionsTest, SecondAnswerGivesTheSecondLetterInModeOne) {
    Options o = build({"пр", "пр2", "a"}, " 3", " 2", 1);
    ASSERT_EQ(o.key.size(), 2u);
    // The letters of the key follow the answers, not the alphabet: the first letter belongs to the
    // answer and the second to the second answer, wherever the shuffle put them.
    EXPECT_EQ(o.texts[static_cast<std::size_t>(letter_index(o.key[0]))], " 3");
    EXPECT_EQ(o.texts[static_cast<std::size_t>(letter_index(o.key[1]))], " 2");
}

TEST_F(OptionsTest, WithoutSecondAnswerTheSecondLineIsADistractor) {
    Options o = build({"пр", "пр2", "a"}, " 3", "", 1);
    EXPECT_EQ(o.key.size(), 1u);
    EXPECT_EQ(o.second, 0);
}

TEST_F(OptionsTest, ModeTwoKeyIsTheAnswerAndTheSecondAsANumber) {
    Options o = build({"пр", "пр2", "a"}, " 3", " 1.5", 2);
    // In mode 2 the key holds no letters but the values themselves, joined by "!", and keeps the
    // decimal point.
    EXPECT_EQ(o.key, " 3! 1.5");
}

// The second answer keeps its option whatever the distractors drawn: with two letters it is the
// key's second letter, without options the number after "!"; where it reads as the answer itself,
// one letter is the key (two options may not read the same) and the "!" part is that number.
TEST_F(OptionsTest, TheSecondAnswerKeepsItsOptionWhateverIsDrawn) {
    s.answer_precision = "c";
    for (int seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        draws.set_seed(static_cast<std::uint64_t>(seed));
        EXPECT_EQ(build({"пр", "пр2", "a", "a"}, " 4", "-4", 2).key, " 4!-4");
        draws.set_seed(static_cast<std::uint64_t>(seed));
        Options two = build({"пр", "пр2", "a", "a"}, " 4", "-4", 1);
        ASSERT_EQ(two.key.size(), 2u);
        EXPECT_EQ(two.texts[static_cast<std::size_t>(letter_index(two.key[0]))], " 4");
        EXPECT_EQ(two.texts[static_cast<std::size_t>(letter_index(two.key[1]))], "-4");
        draws.set_seed(static_cast<std::uint64_t>(seed));
        EXPECT_EQ(build({"пр", "пр2", "a", "a"}, " 4", " 4", 2).key, " 4! 4");
        draws.set_seed(static_cast<std::uint64_t>(seed));
        Options same = build({"пр", "пр2", "a", "a"}, " 4", " 4", 1);
        ASSERT_EQ(same.key.size(), 1u);
        EXPECT_EQ(same.texts[static_cast<std::size_t>(letter_index(same.key[0]))], " 4");
        EXPECT_EQ(std::count(same.texts.begin(), same.texts.end(), " 4"), 1);
    }
}

TEST_F(OptionsTest, TableEntriesAndFixedTexts) {
    // The digits of the entry name are the indexes: A03 reads coef_A0[3], A12 reads coef_A1[2] and
    // As1 reads coef_As[1]. 2.5 is exact in a float, so its text has no stray digits.
    s.coef_A0[3] = 12;
    s.coef_A1[2] = -4;
    s.coef_As[1] = 2.5f;
    Options o = build({"пр", "A03", "A12", "As1", "Ответ: корней нет"}, " 7");
    std::set<std::string> texts(o.texts.begin(), o.texts.end());
    EXPECT_TRUE(texts.count(" 12"));
    EXPECT_TRUE(texts.count("-4"));
    EXPECT_TRUE(texts.count(" 2.5"));
    EXPECT_TRUE(texts.count(cp("Ответ: корн"))) << "a fixed text is cut to 11 characters";
}

TEST_F(OptionsTest, LargeAnswerSpreadsTheDistractors) {
    double low = 0, high = 0;
    for (int seed = 1; seed <= 300; ++seed) {
        draws.set_seed(static_cast<std::uint64_t>(seed));
        Options o = build({"пр", "a", "a", "a", "a", "a"}, " 20");
        for (const std::string &t : o.texts) {
            low = std::min(low, text_to_number(t));
            high = std::max(high, text_to_number(t));
        }
    }
    // A spread of 60 covers the whole numbers -30 to 29. The lower checks would also pass with the
    // narrow spread, so the last one demands a value that only the wide spread reaches.
    EXPECT_GE(low, -30);
    EXPECT_LE(high, 29);
    EXPECT_LT(low, -20) << "spread 60 reaches beyond the usual -7..7";
}

TEST_F(OptionsTest, DecimalAnswerGivesDecimalDistractorsWithCommas) {
    Options o = build({"пр", "a", "a"}, " 1.5");
    EXPECT_EQ(o.texts[static_cast<std::size_t>(letter_index(o.key[0]))], " 1,5");
}

TEST_F(OptionsTest, DistractorFormulasByRuleAndPrecision) {
    struct Case {
        const char *rule, *precision;
        const char *first, *second, *third; // from the draws 0, .5, .99
    } cases[] = {
        {"p", "c", " 1", " 8", " 15"},     // positive whole: floor(15 r) + 1
        {"n", "c", "-7", " 0", " 7"},      // whole: floor(15 r - 7)
        {"p", "1", " 1", " 8,5", " 15,8"}, // positive decimal, one decimal as the answer has
        {"m", "1", "-7", " 0,5", " 7,8"},  // decimal: floor(10 (15 r - 7)) / 10
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + c.precision);
        s.answer_rule = c.rule;
        s.answer_precision = c.precision;
        std::vector<double> script(40, 0.0); // the shuffle swaps nothing
        script.insert(script.end(), {0.0, 0.5, 0.99});
        draws.set_script(script);
        Options o = build({"пр", "a", "a", "a"}, c.precision[0] == 'c' ? " 4" : " 4.1");
        EXPECT_EQ(o.texts[1], c.first);
        EXPECT_EQ(o.texts[2], c.second);
        EXPECT_EQ(o.texts[3], c.third);
    }
}

TEST_F(OptionsTest, NoTwoOptionsReadTheSame) {
    // Fixed texts that repeat the answer or each other are drawn again.
    for (int seed = 1; seed <= 100; ++seed) {
        draws.set_seed(static_cast<std::uint64_t>(seed));
        Options o = build({"пр", " 3", "3", "a", "a", "a", "a", "a", "a", "a"}, " 3");
        std::set<std::string> seen;
        for (std::string t : o.texts) {
            // Blanks are dropped before comparing, because " 3" and "3" look the same to a reader
            // though the strings differ.
            t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
            EXPECT_TRUE(seen.insert(t).second) << "seed " << seed << ": repeated " << t;
        }
        EXPECT_EQ(o.texts[static_cast<std::size_t>(letter_index(o.key[0]))], " 3");
    }
}

TEST_F(OptionsTest, NoCorrectLineIsRefused) {
    // Without a "пр" line no option could be keyed, so the list is refused.
    EXPECT_THROW(build({"a", "a", "a"}, " 3"), Refused);
}

TEST_F(OptionsTest, NoLinesKeyTheAnswerItself) {
    // An empty list is no error: the key becomes the answer, with a decimal comma.
    EXPECT_EQ(build({}, " 2.5").key, " 2,5");
}

TEST_F(OptionsTest, PairAnswerOfASystem) {
    s.answer_rule = "b";
    // The flag asks for a pair built from roots[1][1] and roots[1][2]; build_options clears it
    // again. The answer " 3" is the sum of the two roots and does not appear in the correct
    // option.
    s.kl_sXY = 1;
    roots[1][1] = " 1";
    roots[1][2] = " 2";
    Options o = build({"пр", "a", "a", "нет решения"}, " 3");
    EXPECT_EQ(s.kl_sXY, 0);
    std::string correct = o.texts[static_cast<std::size_t>(letter_index(o.key[0]))];
    EXPECT_EQ(correct, "{  1;  2};");
    std::set<std::string> seen;
    for (const std::string &t : o.texts) {
        EXPECT_TRUE(seen.insert(t).second) << t;
        // "нет решения" is a fixed text of exactly 11 characters, so the cut to 11 leaves it
        // whole.
        if (t != correct && t != cp("нет решения")) {
            EXPECT_EQ(t.rfind("{ ", 0), 0u) << "a distractor is a pair too: " << t;
        }
    }
}

// A system's solutions are a set: two options of the same solutions in the other order are one
// option twice; a pair is ordered (x; y) within itself.
TEST(ReadsAlike, BlanksAndTheOrderOfASystemsSolutions) {
    struct Case {
        const char *a, *b;
        bool alike;
    } cases[] = {
        {"- 2", "-2", true},
        {" 2", "-2", false},
        {"{ 4; 16};{ 5; 25};", "{ 5; 25};{ 4; 16};", true},
        {"{ 5; 25};{ 4; 25};", "{ 4; 25};{ 5; 25};", true},
        {"{ 4; 16};", "{ 16; 4};", false},
        {"{ 4; 16};{ 5; 25};", "{ 4; 16};", false},
        {"{ 4; 16};{ 5; 25};", "{ 4; 16};{ 5; 16};", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(reads_alike(c.a, c.b), c.alike);
        EXPECT_EQ(reads_alike(c.b, c.a), c.alike);
    }
}

TEST_F(OptionsTest, FractionOptionsGoThroughTheAnswerFormatter) {
    s.answer_rule = "v";
    s.coef_A0[1] = 3;
    Options o = build({"vпрx=A01 ;;", "vx=2;;"}, " 3");
    // The leading "v" and the "пр" mark are gone from the finished option.
    EXPECT_EQ(o.texts[static_cast<std::size_t>(letter_index(o.key[0]))], "x= 3; ");
    EXPECT_EQ(s.display_mode, "n") << "the display mode of the question is left as it was";
}

// Ten pairs of draws choose the swaps and the 21st draw places the equals sign. A pair of zeros
// swaps the first term with itself, which changes nothing. In the first row the "0" vanishes
// because c stands on the same side.
TEST(TermShuffle, ScriptedOrders) {
    struct Case {
        std::vector<double> draws;
        const char *result;
    } cases[] = {
        // swaps (1,3) and (2,4) give c, 0, ax^2, bx; the sign before term 3
        {{0, .5, .25, .75, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, .3}, "c=ax^2+bx"},
        // no swap, the sign before the fifth term: after the last
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, .8}, "ax^2+bx+c=0"},
        // the sign before the "0" that is the last term
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, .6}, "ax^2+bx+c=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        RandomStream draws;
        draws.set_script(c.draws);
        EXPECT_EQ(term_shuffle("ax^2+bx+c=0", draws), c.result);
    }
}

} // namespace
} // namespace varitask
