/*
 * Checks how a shown text becomes a polynomial and a relation, or an error that names the place.
 * Tables written by hand give the coefficients of readable texts and the message parts for
 * unreadable ones. A further test needs no expected numbers: the engine makes texts from
 * templates, and the coefficients it leaves in its state must match those read back from the text.
 * The last test covers the split of a system into parts, since the reader refuses a text with a
 * line break in it.
 */
#include "checks/shown_equation.h"

#include "core/cp1251.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/state.h"
#include "engine/kv_ur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace varitask::checks {
namespace {

std::string coefficients(const Polynomial &p) {
    std::string s = "[";
    for (long double c : p.coef)
        s += std::to_string(static_cast<double>(c)) + " ";
    return s + "]";
}

// The sizes must agree before the loop indexes p.coef. This also proves that cancelled top terms
// are gone: x(x-1)=x^2 must give the two coefficients 0 and -1, without a third one of 0.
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

// The right side is subtracted from the left and coefficients run from the constant up, so
// 3(x-10)=8 becomes 3x-38 and is listed as -38, 3. The relation is kept as written.
TEST(ShownEquation, ReadsAsAPupilDoes) {
    // In double arithmetic 0.1+0.2-0.3 leaves about 5.6e-17, yet the row with these decimals
    // expects the empty polynomial: a rounding rest must not pass as a coefficient of x. An
    // underline adds "or equal" when it encloses the sign itself; in the last row it encloses x
    // and has ended before the sign, so the relation is plain greater.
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
        // The text is kept exactly as given, with its tags and blanks.
        EXPECT_EQ(e.text, c.text);
    }
}

struct BadCase {
    const char *what;
    std::string text;
    // The characters of tags count too: with x as 1 and the opening sup tag as 2 to 6, the minus
    // of a negative power is character 7. An error at the end names the place after the last
    // character, 4 for x+1 and 1 for the empty text.
    int position;    ///< 1-based character the message names
    const char *why; ///< a part of the message
};

TEST(ShownEquation, UnreadableTextsNameTheTextAndThePlace) {
    // The bound of 64 holds for products as well. Two factors of power 40 are each allowed but
    // together reach degree 80, and the message points at character 19, where the second factor
    // starts.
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
        // The blank after the number is part of the match, so position 1 is not satisfied by a
        // message that says 19.
        EXPECT_NE(e.error.find("at character " + std::to_string(c.position) + " "), std::string::npos)
            << e.error;
        EXPECT_NE(e.error.find(c.why), std::string::npos) << e.error;
        // A failed read leaves no coefficients behind. The zero polynomial is empty too, so ok()
        // has to be asked before an empty list is taken for zero.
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
            // Stream and state are made anew in each round, so the template and seed in the trace
            // are enough to repeat a failing round by itself.
            RandomStream draws(static_cast<std::uint64_t>(seed));
            ProgramState s;
            s.display_mode = "n";
            // kv_ur returns the shown text and leaves the matching coefficients in s. They are
            // read from s further down, so text and numbers must come from the same call.
            std::string text = tochka(kv_ur(s, draws, tpl, line));
            ShownEquation e = read_shown_equation(text);
            ASSERT_TRUE(e.ok()) << e.error;
            // The loop below compares x^0 to x^2, so a higher term would go unnoticed without this
            // bound.
            ASSERT_LE(e.poly.degree(), 2) << text;
            const double kof[] = {s.kof0, s.kof1, s.kof2};
            // The tolerance is 1e-6 for coefficients up to 1 in size and grows with larger ones,
            // to 4e-4 for 400.
            for (int k = 0; k <= 2; ++k) // single-precision multipliers are shown with 7 digits
                EXPECT_NEAR(static_cast<double>(e.poly.at(k)), kof[k],
                            1e-6 * std::max(1.0, std::fabs(kof[k])))
                    << text << " x^" << k;
        }
}

// The tag is matched in small or capital letters, and empty parts are kept: a lone line break
// gives two empty texts, not none.
TEST(ShownEquation, SplitsASystemAtItsLineBreaks) {
    EXPECT_EQ(split_shown_parts("a<br>b<BR>c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(split_shown_parts("x=1"), (std::vector<std::string>{"x=1"}));
    EXPECT_EQ(split_shown_parts("<br>"), (std::vector<std::string>{"", ""}));
}

} // namespace
} // namespace varitask::checks
