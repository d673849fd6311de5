#include "checks/shown_equation.h"

#include "core/cp1251.h"
#include "core/number_text.h"
#include "core/random_source.h"
#include "core/state.h"
#include "engine/kv_ur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace varitask::checks {
namespace {

constexpr long double inf = std::numeric_limits<long double>::infinity();

std::string coefficients(const Polynomial &p) {
    std::string s = "[";
    for (long double c : p.coef)
        s += std::to_string(static_cast<double>(c)) + " ";
    return s + "]";
}

void expect_coefficients(const Polynomial &p, const std::vector<long double> &want) {
    ASSERT_EQ(p.coef.size(), want.size()) << coefficients(p);
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(static_cast<double>(p.coef[k]), static_cast<double>(want[k]), 1e-12)
            << "x^" << k << " of " << coefficients(p);
}

// ---------------------------------------------------------------------------------------------
// Reading: the texts are the engine's display texts (some after tochka) and hand-made forms.

struct ReadCase {
    const char *what;
    std::string text;
    std::vector<long double> coef; ///< of x^0, x^1, ...; empty for the zero polynomial
    Relation relation;
};

TEST(ShownEquation, ReadsAsAPupilDoes) {
    const ReadCase cases[] = {
        {"plain terms", "  12<b>x</b><sup>2</sup>-11<b>x</b>+ 6=0  ", {6, -11, 12}, Relation::equal},
        {"a multiplier and a right side", "  3(<b>x</b>-10)= 8  ", {-38, 3}, Relation::equal},
        {"a minus before a group", " -(<b>x</b>-4)=0  ", {4, -1}, Relation::equal},
        {"a number times a product", " 2(<b>x</b>+3)(<b>x</b>-1)=0  ", {-6, 4, 2}, Relation::equal},
        {"a square of a group, x on the right",
         " (<b>x</b>+ 12)<sup>2</sup>=-5<b>x</b>  ",
         {144, 29, 1},
         Relation::equal},
        {"a minus before a positive letter is read as written",
         " - 8<b>x</b>-6= 7  ",
         {-13, -8},
         Relation::equal},
        {"\"--\" is plus", " --3<b>x</b>+ 10=0  ", {10, 3}, Relation::equal},
        {"\"--\" before a multiplier", " <b>x</b>--9(<b>x</b>+ 4)=0  ", {36, 10}, Relation::equal},
        {"\"+-\" is minus, a blank in the power", "x<sup> 2</sup>+-5x=0", {0, -5, 1}, Relation::equal},
        {"decimal commas", " 0,5<b>x</b>+1,25= 0,5", {0.75L, 0.5L}, Relation::equal},
        {"a decimal point without its 0",
         "  .5<b>x</b>+ 61.4704177379= 1.9<b>x</b><sup>2</sup>  ",
         {61.4704177379L, 0.5L, -1.9L},
         Relation::equal},
        {"x^3 stays x^3", " <b>x</b><sup>3</sup>+ 13<b>x</b>=0  ", {0, 13, 0, 1}, Relation::equal},
        {"a product of three groups", "(x+1)(x-2)(x+3)=0", {-6, -5, 2, 1}, Relation::equal},
        {"a fourth power", " (x-1)<sup>4</sup>=0", {1, -4, 6, -4, 1}, Relation::equal},
        {"x times a group, x^2 cancels", "x(x-1)=x<sup>2</sup>", {0, -1}, Relation::equal},
        {"decimals that cancel exactly", "0,1x+0,2x-0,3x=0", {}, Relation::equal},
        {"nested groups", "2((x+1)-3(x-2))=x", {14, -5}, Relation::equal},
        {"a group times x", "(x+2)x=3", {-3, 2, 1}, Relation::equal},
        {"division by a number", "x/2+1=0", {1, 0.5L}, Relation::equal},
        {"a power of a number", "2<sup>3</sup>x=16", {-16, 8}, Relation::equal},
        {"a power 0", "x<sup>0</sup>=1", {}, Relation::equal},
        {"explicit products", "2*-3x=3*x", {0, -9}, Relation::equal},
        {"less or equal",
         "  15<b>x</b><sup>2</sup>-10<b>x</b>+ 7<u><</u>0  ",
         {7, -10, 15},
         Relation::less_equal},
        {"greater or equal",
         " (<b>x</b>+ 15)(<b>x</b>-10)<u>></u>0  ",
         {-150, 5, 1},
         Relation::greater_equal},
        {"greater", " <b>x</b>+ 6> 4<b>x</b>  ", {6, -3}, Relation::greater},
        {"less right after a tag", " 0,5<b>x</b><sup>2</sup>-<b>x</b>< 8  ", {-8, -1, 0.5L}, Relation::less},
        {"entities", "&nbsp;x&nbsp;&lt;&nbsp;3", {-3, 1}, Relation::less},
        {"an underlined entity", "x<u>&gt;</u>3", {-3, 1}, Relation::greater_equal},
        {"underline ends with its tag", "<u>x</u>>3", {-3, 1}, Relation::greater},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        ShownEquation e = read_shown_equation(c.text);
        ASSERT_TRUE(e.ok()) << e.error;
        expect_coefficients(e.poly, c.coef);
        EXPECT_EQ(e.relation, c.relation);
        EXPECT_EQ(e.text, c.text);
    }
}

struct BadCase {
    const char *what;
    std::string text;
    int position;    ///< 1-based character the message names
    const char *why; ///< a part of the message
};

TEST(ShownEquation, UnreadableTextsNameTheTextAndThePlace) {
    const BadCase cases[] = {
        {"a letter left in the text", "x+a=0", 3, "the letter \"a\""},
        {"a placeholder left in the text", " A01<b>x</b>=0", 2, "the letter \"A\""},
        {"a Cyrillic letter", cp("у=0"), 1, "the letter \"у\""},
        {"an exponent form", "1E-05x=0", 2, "the letter \"E\""},
        {"no relation", "x+1", 4, "no relation sign"},
        {"two relations", "x=1=2", 4, "a second relation sign"},
        {"an unclosed group", "(x+1=0", 5, "the group opened at character 1 is not closed"},
        {"a group never opened", "x+1)=0", 4, "closes no group"},
        {"an empty group", "()=0", 2, "an empty group"},
        {"a negative power", "x<sup>-1</sup>=0", 7, "a negative power"},
        {"a power that is not whole", "x<sup>2,5</sup>=0", 7, "not a whole number"},
        {"a power without its end", "x<sup>2=0", 8, "no </sup>"},
        {"an empty power", "x<sup></sup>=0", 2, "no whole power"},
        {"a power above the bound", "x<sup>99</sup>=0", 7, "a power above 64"},
        {"a degree above the bound", "(x+1)<sup>40</sup>(x+1)<sup>40</sup>=0", 19, "a degree above 64"},
        {"a number right after x", "x 2=0", 3, "a number right after x"},
        {"a number right after a group", "(x+1)2=0", 6, "a number right after x"},
        {"a line break", "x=1<br>x=2", 4, "a line break"},
        {"nothing before the relation", "=5", 1, "not the relation sign"},
        {"a sign before the relation", "x+=5", 3, "not the relation sign"},
        {"an empty right side", "x=", 3, "the right side is empty"},
        {"the empty text", "", 1, "the text ends"},
        {"two decimal commas", "x=1,,5", 4, "a stray \",\""},
        {"two decimal separators", "x=1,2,5", 6, "two decimal separators"},
        {"a tag no equation shows", "x<sub>2</sub>=0", 2, "the tag \"<sub>\""},
        {"division by 0", "x/0=1", 2, "a division by 0"},
        {"division by x", "1/x=1", 2, "a division by an expression in x"},
        {"an unknown entity", "x&amp;=1", 2, "entity"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.what);
        ShownEquation e = read_shown_equation(c.text);
        ASSERT_FALSE(e.ok());
        EXPECT_NE(e.error.find("the shown text \"" + to_utf8(c.text) + "\""), std::string::npos) << e.error;
        EXPECT_NE(e.error.find("at character " + std::to_string(c.position) + " "), std::string::npos)
            << e.error;
        EXPECT_NE(e.error.find(c.why), std::string::npos) << e.error;
        EXPECT_TRUE(e.poly.coef.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// The reader agrees with the engine wherever the engine reads its own template as shown.

TEST(ShownEquation, AgreesWithTheEngineOnTemplatesItReadsAsShown) {
    const std::string line = "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;"
                             "g=1;gs=1;gz=1;";
    const char *const templates[] = {
        "ax^2+bx+c=0", "a(x+b)=c",   "(x+a)^2=bx",     "a(x+b)(x+c)=0", "e(x+c)+ex=d",
        "0.5x+1.25=c", "x-(x+e)=c",  "ax^2+bx=dx^2+c", "(x+b)(x+d)=ex", "fx+gx^2=c",
        "a-(x+b)=e",   "x^2+ex+b=0", "2(x+3)(x-1)=0",  "(ax+b)^2=c",
    };
    for (const char *tpl : templates)
        for (int seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::string(tpl) + " seed " + std::to_string(seed));
            random_source().set_seed(static_cast<std::uint64_t>(seed));
            ProgramState s;
            s.display_mode = "n";
            std::string text = tochka(kv_ur(s, tpl, line));
            ShownEquation e = read_shown_equation(text);
            ASSERT_TRUE(e.ok()) << e.error;
            ASSERT_LE(e.poly.degree(), 2) << text;
            const double kof[] = {s.kof0, s.kof1, s.kof2};
            for (int k = 0; k <= 2; ++k) // single-precision multipliers are shown with 7 digits
                EXPECT_NEAR(static_cast<double>(e.poly.at(k)), kof[k],
                            1e-6 * std::max(1.0, std::fabs(kof[k])))
                    << text << " x^" << k;
        }
}

// ---------------------------------------------------------------------------------------------
// Answers of single equations

struct AnswerCase {
    const char *what;
    std::string text;
    AcceptedAnswer answer;
    const char *fault; ///< nullptr: accepted; else a part of the message
};

AcceptedAnswer ans(const char *rule, const char *precision, const std::string &answer,
                   const std::string &second = "", int option_mode = 0, bool restricted = false) {
    AcceptedAnswer a;
    a.answer_rule = rule;
    a.precision = precision;
    a.answer = answer;
    a.second_answer = second;
    a.option_mode = option_mode;
    a.restricted = restricted;
    return a;
}

void run_answer_cases(const std::vector<AnswerCase> &cases) {
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = verify_answer(read_shown_equation(c.text), c.answer);
        if (c.fault == nullptr) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            EXPECT_NE(message.find(to_utf8(c.text)), std::string::npos) << message;
        }
    }
}

const std::string roots_2_3 = " <b>x</b><sup>2</sup>-5<b>x</b>+ 6=0  ";
const std::string no_solution = cp("нет решения");
const std::string any_number = cp("любое число");

/// The key of a linear task as the builder writes it with rule "n" and precision "n": the engine's
/// root as number text, cut to 5 decimals.
std::string engine_key(const ProgramState &s) {
    std::string t = num_to_text(-s.kof0 / s.kof1);
    std::size_t point = t.find('.');
    if (point != std::string::npos && t.size() > point + 6)
        t.resize(point + 6);
    return t;
}

TEST(ShownEquation, FlagsTheEnginesKeyExactlyOnTemplatesItReadsOtherwise) {
    const std::string line = "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;"
                             "g=1;gs=1;gz=1;";
    struct Family {
        const char *tpl;
        bool engine_reads_as_shown;
    };
    const Family families[] = {
        {"a(x+b)=c", true}, {"e(x+c)+ex=d", true}, {"ax+b=cx+d", true},   {"-(x+b)=a", true},
        {"-ex+c=0", false}, {"x-ex=c", false},     {"x-e(x+c)=0", false}, {"-ax+b=c", false},
    };
    for (const Family &f : families) {
        int flagged = 0, solved = 0;
        for (int seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::string(f.tpl) + " seed " + std::to_string(seed));
            random_source().set_seed(static_cast<std::uint64_t>(seed));
            ProgramState s;
            s.display_mode = "n";
            std::string text = tochka(kv_ur(s, f.tpl, line));
            if (s.kof1 == 0)
                continue;
            ++solved;
            std::string message = verify_answer(read_shown_equation(text), ans("n", "n", engine_key(s)));
            if (f.engine_reads_as_shown) {
                EXPECT_EQ(message, "") << text;
            } else if (!message.empty()) {
                ++flagged;
                EXPECT_NE(message.find("the shown equation \"" + to_utf8(text) + "\""), std::string::npos)
                    << message;
            }
        }
        SCOPED_TRACE(f.tpl);
        EXPECT_GT(solved, 20);
        if (!f.engine_reads_as_shown) {
            EXPECT_GT(flagged, 0);
        }
    }
}

TEST(ShownEquation, AnswerRulesOnTwoRoots) {
    const std::string minus_x2 = " -<b>x</b><sup>2</sup>+ 5<b>x</b>-6=0  ";
    const std::string square_4 = " <b>x</b><sup>2</sup>-4=0  ";
    const std::string negative_roots = " <b>x</b><sup>2</sup>+ 5<b>x</b>+ 6=0  ";
    const std::string double_root = " (<b>x</b>-1)<sup>2</sup>=0  ";
    const std::string zero_root = " <b>x</b><sup>2</sup>+ 3<b>x</b>=0  ";
    run_answer_cases({
        {"p: the larger", roots_2_3, ans("p", "n", " 3"), nullptr},
        {"b: the larger", roots_2_3, ans("b", "n", " 3"), nullptr},
        {"m: the smaller", roots_2_3, ans("m", "n", " 2"), nullptr},
        {"s: the sum", roots_2_3, ans("s", "n", " 5"), nullptr},
        {"n: either root", roots_2_3, ans("n", "n", " 2"), nullptr},
        {"n: the other root too", minus_x2, ans("n", "n", " 3"), nullptr},
        {"b given the smaller", roots_2_3, ans("b", "n", " 2"), "the larger root: 3"},
        {"m given the larger", roots_2_3, ans("m", "n", " 3"), "the smaller root: 2"},
        {"s given a root", roots_2_3, ans("s", "n", " 3"), "the sum of the roots: 5"},
        {"n given no root", roots_2_3, ans("n", "n", " 4"), "its roots are 2 and 3"},
        {"p on negative roots", negative_roots, ans("p", "n", "-2"), "not positive"},
        {"b on negative roots", negative_roots, ans("b", "n", "-2"), nullptr},
        {"x^2 = 4: m", square_4, ans("m", "c", "-2"), nullptr},
        {"x^2 = 4: s", square_4, ans("s", "c", " 0"), nullptr},
        {"x^2 = 4: b, the second answer as written", square_4, ans("b", "c", " 2", "- 2", 1), nullptr},
        {"a double root: s counts it twice", double_root, ans("s", "c", " 2"), nullptr},
        {"a double root: b", double_root, ans("b", "c", " 1"), nullptr},
        {"roots 0 and -3: b", zero_root, ans("b", "c", " 0"), nullptr},
        {"roots 0 and -3: m", zero_root, ans("m", "c", "-3"), nullptr},
        {"roots 0 and -3: s", zero_root, ans("s", "c", "-3"), nullptr},
    });
}

TEST(ShownEquation, NoSolutionAnyNumberAndTheDegree) {
    const std::string parallel = " 2<b>x</b>+ 1=2<b>x</b>  ";
    const std::string zero = " 0<b>x</b>=0  ";
    const std::string no_real = " <b>x</b><sup>2</sup>+ 1=0  ";
    run_answer_cases({
        {"no root: нет решения", parallel, ans("n", "n", no_solution), nullptr},
        {"no root: a number", parallel, ans("n", "n", " 1"), "has no real root"},
        {"no real root: нет решения", no_real, ans("b", "n", no_solution), nullptr},
        {"no real root: a number", no_real, ans("b", "n", " 1"), "should be \"нет решения\""},
        {"every x: любое число", zero, ans("n", "n", any_number), nullptr},
        {"every x: любое число with any rule", zero, ans("s", "c", any_number), nullptr},
        {"every x: a number", zero, ans("n", "n", " 0"), "should be \"любое число\""},
        {"every x: нет решения", zero, ans("n", "n", no_solution), "it holds for every x"},
        {"roots: любое число", roots_2_3, ans("n", "n", any_number), "its roots are 2 and 3"},
        {"roots: нет решения", roots_2_3, ans("b", "n", no_solution), "its roots are 2 and 3"},
        {"an empty answer", roots_2_3, ans("n", "n", ""), "the answer is empty"},
        {"not a number", roots_2_3, ans("n", "n", " 2x"), "is not a number"},
        {"x^3 shown", " <b>x</b><sup>3</sup>+ 13<b>x</b>=0  ", ans("n", "n", " 0"), "power 3"},
        {"three groups", "(x+1)(x-2)(x+3)=0", ans("n", "n", "-1"), "power 3"},
        {"an inequality", " <b>x</b>+ 6> 4<b>x</b>  ", ans("n", "n", " 2"), "is an inequality (>)"},
        {"an unreadable text", "x+a=0", ans("n", "n", " 2"), "cannot be read at character 3"},
    });
}

TEST(ShownEquation, TheTrapsOfTemplatesTheEngineReadsOtherwise) {
    // -ax with a = 8: the engine's normal form is 8x - 13, so its key says 13/8.
    const std::string minus_letter = " - 8<b>x</b>-6= 7  ";
    // -ex with e = -3 is shown "--3x": the pupil solves 3x + 10 = 0, the engine -3x + 10 = 0.
    const std::string double_minus = " --3<b>x</b>+ 10=0  ";
    // x - e(x + c) with e = 8: the pupil's -7x - 32, the engine's 9x + 32.
    const std::string minus_multiplier = " <b>x</b>- 8(<b>x</b>+ 4)=0  ";
    run_answer_cases({
        {"the engine's answer to -ax", minus_letter, ans("n", "3", " 1.625"), "its root is -1.625"},
        {"the pupil's answer to -ax", minus_letter, ans("n", "3", "-1.625"), nullptr},
        {"the engine's answer to --3x", double_minus, ans("n", "n", " 3.33333"),
         "its root is -3.33333333333"},
        {"the pupil's answer to --3x", double_minus, ans("n", "n", "-3.33333"), nullptr},
        {"the engine's answer to -e(x+c)", minus_multiplier, ans("n", "n", "-3.55555"),
         "its root is -4.57142"},
        {"the pupil's answer to -e(x+c)", minus_multiplier, ans("n", "n", "-4.57142"), nullptr},
    });
}

TEST(ShownEquation, PrecisionFlags) {
    const std::string two_thirds = " 3<b>x</b>=2  ";
    const std::string minus_two_thirds = "-3<b>x</b>=2";
    const std::string decimals = " 0,5<b>x</b>+1,25= 0,5"; // x = -1.5
    run_answer_cases({
        {"n: cut to 5 decimals", two_thirds, ans("n", "n", " .66666"), nullptr},
        {"n: cut, negative", minus_two_thirds, ans("n", "n", "-.66666"), nullptr},
        {"n: rounded instead of cut", two_thirds, ans("n", "n", " .66667"), "is not what the equation asks"},
        {"n: rounded, negative", minus_two_thirds, ans("n", "n", "-.66667"), "is not what the equation asks"},
        {"n: more than 5 decimals", two_thirds, ans("n", "n", " .666666666666667"), "more than 5 decimals"},
        {"n: cut one step too far", two_thirds, ans("n", "n", " .66665"), "is not what the equation asks"},
        {"n: a short exact answer", decimals, ans("n", "n", "-1.5"), nullptr},
        {"n: a comma in the answer", decimals, ans("n", "n", "-1,5"), nullptr},
        {"1 decimal", decimals, ans("n", "1", "-1.5"), nullptr},
        {"0 decimals", decimals, ans("n", "0", "-1.5"), "has 1 decimals, precision \"0\" allows 0"},
        {"an empty flag counts as 0", decimals, ans("n", "", "-1.5"), "allows 0"},
        {"c: not whole", decimals, ans("n", "c", "-1.5"), "not written as a whole number"},
        {"c: whole", roots_2_3, ans("m", "c", " 2"), nullptr},
        {"2 decimals, digits differ", two_thirds, ans("n", "2", " .67"), "is not what the equation asks"},
    });
}

TEST(ShownEquation, RestrictionLinesAndTheSecondAnswer) {
    run_answer_cases({
        {"restricted: the other root", roots_2_3, ans("b", "n", " 2", "", 0, true), nullptr},
        {"restricted: нет решения", roots_2_3, ans("b", "n", no_solution, "", 0, true), nullptr},
        {"restricted: s keeps both", roots_2_3, ans("s", "n", " 5", "", 0, true), nullptr},
        {"restricted: s keeps one", roots_2_3, ans("s", "n", " 3", "", 0, true), nullptr},
        {"restricted: not a root", roots_2_3, ans("b", "n", " 4", "", 0, true), "a root or"},
        {"restricted: p still positive", " <b>x</b><sup>2</sup>+ 5<b>x</b>+ 6=0  ",
         ans("p", "n", "-2", "", 0, true), "not positive"},
        {"mode 1: the second answer a root", roots_2_3, ans("b", "n", " 3", " 2", 1), nullptr},
        {"mode 1: the second answer not a root", roots_2_3, ans("b", "n", " 3", " 4", 1),
         "the second answer \" 4\""},
        {"mode 2: the second answer not a root", roots_2_3, ans("b", "n", " 3", " 4", 2), "is not a root"},
        {"mode 0: the second answer is not marked", roots_2_3, ans("b", "n", " 3", " 4", 0), nullptr},
        {"mode 1: no second answer", roots_2_3, ans("b", "n", " 3", "", 1), nullptr},
    });
}

// ---------------------------------------------------------------------------------------------
// Systems of equations

struct SystemCase {
    const char *what;
    std::string html;
    AcceptedAnswer answer;
    const char *fault;
};

TEST(ShownEquation, SystemsAnswerTheSumOfTheLastPartsRoots) {
    const std::string linear = " <b>x</b>+ 2=5<br> <b>x</b>-3=0  ";
    const std::string quadratic = " <b>x</b>-1=0<br> <b>x</b><sup>2</sup>-5<b>x</b>+ 6=0  ";
    const std::string double_root = "x=1<br> <b>x</b><sup>2</sup>-2<b>x</b>+ 1=0";
    const SystemCase cases[] = {
        {"a linear second part", linear, ans("n", "n", " 3"), nullptr},
        {"part 1 is not added", linear, ans("n", "n", " 6"), "should be the sum of the roots"},
        {"both roots of part 2", quadratic, ans("b", "n", " 5"), nullptr},
        {"one root only", quadratic, ans("b", "n", " 3"), "its roots are 2 and 3"},
        {"one root left by a restriction", quadratic, ans("b", "n", " 3", "", 0, true), nullptr},
        {"a double root counts once", double_root, ans("n", "n", " 1"), nullptr},
        {"a double root twice", double_root, ans("n", "n", " 2"), "its double root is 1"},
        {"rule s adds root 1 again", quadratic, ans("s", "n", " 7"), "should be the sum"},
        {"rule p wants a positive sum", "x=1<br>x+2=0", ans("p", "n", "-2"), "is not positive"},
        {"precision applies to the sum", "x=1<br>3x=2", ans("n", "n", " .66666"), nullptr},
        {"one part only", "x=1", ans("n", "n", " 1"), "has one part only"},
        {"an unreadable part", "x=1<br>x+a=0", ans("n", "n", " 1"), "part 2: the shown text"},
        {"an inequality part", "x=1<br>x>2", ans("n", "n", " 1"), "part 2: the shown equation"},
        {"no real root in part 2", "x=1<br>x<sup>2</sup>+1=0", ans("n", "n", " 0"), "has no real root"},
        {"part 2 holds for every x", "x=1<br>x=x", ans("n", "n", " 0"), "holds for every x"},
        {"not a number", quadratic, ans("n", "n", no_solution), "is not a number"},
    };
    for (const SystemCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = verify_system_answer(c.html, c.answer);
        if (c.fault == nullptr) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            EXPECT_NE(message.find("the shown system \"" + to_utf8(c.html) + "\""), std::string::npos)
                << message;
        }
    }
}

TEST(ShownEquation, SplitsASystemAtItsLineBreaks) {
    EXPECT_EQ(split_shown_parts("a<br>b<BR>c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(split_shown_parts("x=1"), (std::vector<std::string>{"x=1"}));
    EXPECT_EQ(split_shown_parts("<br>"), (std::vector<std::string>{"", ""}));
}

// ---------------------------------------------------------------------------------------------
// Inequalities

struct SetCase {
    const char *what;
    std::string text;
    std::vector<Interval> intervals;
};

void expect_intervals(const SolutionSet &s, const std::vector<Interval> &want) {
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.intervals.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("interval " + std::to_string(k + 1));
        const Interval &got = s.intervals[k];
        EXPECT_EQ(got.low == -inf, want[k].low == -inf);
        EXPECT_EQ(got.high == inf, want[k].high == inf);
        if (want[k].low != -inf) {
            EXPECT_NEAR(static_cast<double>(got.low), static_cast<double>(want[k].low), 1e-12);
        }
        if (want[k].high != inf) {
            EXPECT_NEAR(static_cast<double>(got.high), static_cast<double>(want[k].high), 1e-12);
        }
        EXPECT_EQ(got.low_closed, want[k].low_closed);
        EXPECT_EQ(got.high_closed, want[k].high_closed);
    }
}

TEST(ShownEquation, SolutionSetsOfInequalities) {
    const SetCase cases[] = {
        {"between the roots, closed", "x<sup>2</sup>-5x+6<u><</u>0", {{2, 3, true, true}}},
        {"between the roots, open", "x<sup>2</sup>-5x+6<0", {{2, 3, false, false}}},
        {"outside the roots", "x<sup>2</sup>-5x+6>0", {{-inf, 2, false, false}, {3, inf, false, false}}},
        {"outside, closed", "x<sup>2</sup>-5x+6<u>></u>0", {{-inf, 2, false, true}, {3, inf, true, false}}},
        {"a leading minus turns it", "-x<sup>2</sup>+9<u>></u>0", {{-3, 3, true, true}}},
        {"a double root: all but it",
         "(x-2)<sup>2</sup>>0",
         {{-inf, 2, false, false}, {2, inf, false, false}}},
        {"a double root: it alone", "(x-2)<sup>2</sup><u><</u>0", {{2, 2, true, true}}},
        {"a double root: nothing", "(x-2)<sup>2</sup><0", {}},
        {"a double root: everything", "(x-2)<sup>2</sup><u>></u>0", {{-inf, inf, false, false}}},
        {"no real root", "x<sup>2</sup>+1>0", {{-inf, inf, false, false}}},
        {"no real root, nothing", "x<sup>2</sup>+1<u><</u>0", {}},
        {"linear", "2x-5<0", {{-inf, 2.5L, false, false}}},
        {"linear, turned", "-2x<u><</u>-5", {{2.5L, inf, true, false}}},
        {"constant true", "x-x<1", {{-inf, inf, false, false}}},
        {"constant false", "x-x>1", {}},
        {"zero, or equal", "x<u>></u>x", {{-inf, inf, false, false}}},
        {"zero, strict", "x>x", {}},
        {"an equation gives its roots", "x<sup>2</sup>-5x+6=0", {{2, 2, true, true}, {3, 3, true, true}}},
        {"a decimal comma", "x<u>></u>-2,5", {{-2.5L, inf, true, false}}},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.what);
        expect_intervals(solution_set(read_shown_equation(c.text)), c.intervals);
    }
    EXPECT_NE(solution_set(read_shown_equation("x<sup>3</sup>>0")).error.find("power 3"), std::string::npos);
    EXPECT_NE(solution_set(read_shown_equation("x>a")).error.find("cannot be read"), std::string::npos);
}

struct SystemSetCase {
    const char *what;
    std::string first, second;
    std::vector<Interval> intervals;
    bool infinite;
    long double count, sum;
    std::optional<long double> least, greatest;
};

TEST(ShownEquation, SystemsOfInequalitiesAndTheirWholeSolutions) {
    const SystemSetCase cases[] = {
        {"a half-open segment", "x>-2,5", "x<u><</u>3", {{-2.5L, 3, false, true}}, false, 6, 3, -2, 3},
        {"open ends on whole numbers", "x>-2", "x<3", {{-2, 3, false, false}}, false, 4, 2, -1, 2},
        {"disjoint", "x<1", "x>1", {}, false, 0, 0, std::nullopt, std::nullopt},
        {"touching, closed", "x<u><</u>1", "x<u>></u>1", {{1, 1, true, true}}, false, 1, 1, 1, 1},
        {"touching, one open", "x<1", "x<u>></u>1", {}, false, 0, 0, std::nullopt, std::nullopt},
        {"unbounded below",
         "x<sup>2</sup>-5x+6>0",
         "x<u><</u>10",
         {{-inf, 2, false, false}, {3, 10, false, true}},
         true,
         0,
         0,
         std::nullopt,
         10},
        {"bounded below only",
         "x>2,5",
         "x<sup>2</sup>+1>0",
         {{2.5L, inf, false, false}},
         true,
         0,
         0,
         3,
         std::nullopt},
        {"an irrational end",
         "x<sup>2</sup><2",
         "x>0",
         {{0, std::sqrt(2.0L), false, false}},
         false,
         1,
         1,
         1,
         1},
        {"no whole number inside",
         "x>0,2",
         "x<0,7",
         {{0.2L, 0.7L, false, false}},
         false,
         0,
         0,
         std::nullopt,
         std::nullopt},
        {"two pieces",
         "x<sup>2</sup>-5x+6<u>></u>0",
         "x<sup>2</sup><u><</u>25",
         {{-5, 2, true, true}, {3, 5, true, true}},
         false,
         11,
         0,
         -5,
         5},
    };
    for (const SystemSetCase &c : cases) {
        SCOPED_TRACE(c.what);
        SolutionSet both = intersect(solution_set(read_shown_equation(c.first)),
                                     solution_set(read_shown_equation(c.second)));
        expect_intervals(both, c.intervals);
        IntegerSolutions z = integer_solutions(both);
        EXPECT_EQ(z.infinite, c.infinite);
        EXPECT_EQ(static_cast<double>(z.count), static_cast<double>(c.count));
        EXPECT_EQ(static_cast<double>(z.sum), static_cast<double>(c.sum));
        EXPECT_EQ(z.least.has_value(), c.least.has_value());
        if (z.least && c.least) {
            EXPECT_EQ(static_cast<double>(*z.least), static_cast<double>(*c.least));
        }
        EXPECT_EQ(z.greatest.has_value(), c.greatest.has_value());
        if (z.greatest && c.greatest) {
            EXPECT_EQ(static_cast<double>(*z.greatest), static_cast<double>(*c.greatest));
        }
    }
    SolutionSet bad =
        intersect(solution_set(read_shown_equation("x>1")), solution_set(read_shown_equation("x>")));
    EXPECT_FALSE(bad.ok());
}

TEST(ShownEquation, IntegerAnswersByRule) {
    IntegerSolutions segment; // -2 .. 3
    segment.count = 6;
    segment.sum = 3;
    segment.least = -2;
    segment.greatest = 3;
    EXPECT_EQ(integer_answer(segment, "b"), 3);
    EXPECT_EQ(integer_answer(segment, "p"), 3);
    EXPECT_EQ(integer_answer(segment, "m"), -2);
    EXPECT_EQ(integer_answer(segment, "s"), 3);
    EXPECT_EQ(integer_answer(segment, "n"), 6);

    IntegerSolutions below_zero; // -5 .. -1
    below_zero.count = 5;
    below_zero.sum = -15;
    below_zero.least = -5;
    below_zero.greatest = -1;
    EXPECT_EQ(integer_answer(below_zero, "p"), std::nullopt);
    EXPECT_EQ(integer_answer(below_zero, "b"), -1);

    IntegerSolutions up_to_4; // x < 5
    up_to_4.infinite = true;
    up_to_4.greatest = 4;
    EXPECT_EQ(integer_answer(up_to_4, "b"), 4);
    EXPECT_EQ(integer_answer(up_to_4, "m"), std::nullopt);
    EXPECT_EQ(integer_answer(up_to_4, "s"), std::nullopt);
    EXPECT_EQ(integer_answer(up_to_4, "n"), std::nullopt);
}

TEST(ShownEquation, AnswersOfSystemsOfInequalities) {
    const std::string segment = " <b>x</b>+ 2,5>0<br> <b>x</b>-3<u><</u>0  "; // -2 .. 3
    const std::string empty = "x>1<br>x<1";
    const std::string half_line = "x>1<br>x>2";
    const SystemCase cases[] = {
        {"the count", segment, ans("n", "c", " 6"), nullptr},
        {"the sum", segment, ans("s", "c", " 3"), nullptr},
        {"the greatest", segment, ans("b", "c", " 3"), nullptr},
        {"the least", segment, ans("m", "c", "-2"), nullptr},
        {"the greatest, wrong", segment, ans("b", "c", " 2"), "should be 3"},
        {"the count, wrong", segment, ans("n", "c", " 5"), "should be 6"},
        {"нет решения with solutions", segment, ans("b", "c", no_solution), "there are whole solutions"},
        {"no solution", empty, ans("b", "c", no_solution), nullptr},
        {"no solution, a number", empty, ans("b", "c", " 0"), "should be \"нет решения\""},
        {"no solution counted", empty, ans("n", "c", " 0"), nullptr},
        {"infinitely many: the least", half_line, ans("m", "c", " 3"), nullptr},
        {"infinitely many: the count", half_line, ans("n", "c", " 7"), "infinitely many"},
        {"an unreadable part", "x>1<br>x>b", ans("n", "c", " 1"), "part 2: the shown text"},
        {"a segment closed at the top", "x<u><</u>3<br>x>0", ans("n", "c", " 3"), nullptr},
    };
    for (const SystemCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = verify_inequality_system_answer(c.html, c.answer);
        if (c.fault == nullptr) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            EXPECT_NE(message.find("the shown system \"" + to_utf8(c.html) + "\""), std::string::npos)
                << message;
        }
    }
}

} // namespace
} // namespace varitask::checks
