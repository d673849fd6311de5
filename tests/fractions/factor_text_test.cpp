#include "fractions/factor_text.h"
#include "fractions/letters.h"

#include "core/random_stream.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(PlainText, MarkupBlanksAndOuterParenthesesGo) {
    struct Case {
        const char *text, *plain;
    } cases[] = {
        {"{12/(x+ 5)}", "x+5"},
        {"{12/2}{12/(x+1)}", "2(x+1)"}, // the "(" is not the fifth character
        {"{12/x}{s/2}", "x^2"},
        {"{14/x}", "x"}, // openers of every size go
        {"{10.5/(x+1)}", "x+1"},
        {"{14/x}{12/+1}", "x+1"},
        {"{x/2}", "{x/2"}, // not a size: stays
        {"{12/x- 3}", "x-3"},
        {"{12/sq/x+ 3\\}", "x+3\\"},       // the backslash stays
        {"{12/(x+1)(x-2)}", "(x+1)(x-2)"}, // two groups keep their parentheses
        {"{12/(x+1)}{s/2}", "(x+1)^2"},    // so does a squared group
        {"{12/((x+1))}", "(x+1)"},
        {"{12/(x+1)} ", "x+1"},
        {"{12/1}", "1"},
        {"", ""},
        {"{12/(", "("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string kind;
        EXPECT_EQ(plain_text(c.text, kind, false), c.plain);
    }
}

TEST(PlainText, RootsMarkTheRootKind) {
    struct Case {
        const char *numerator, *denominator, *before, *kind;
    } cases[] = {
        {"{12/x}", "{12/x}", "", ""},      {"{12/sq/x}", "{12/x}", "", "1"},
        {"{12/x}", "{12/sq/x}", "", "2"},  {"{12/sq/x}", "{12/sq/x}", "", "3"},
        {"{12/x}", "{12/x}", "4", "4"},    {"{12/sq/x}", "{12/x}", "4", "1"},
        {"{12/x}", "{12/sq/x}", "4", "2"}, {"{12/sq/x}", "{12/sq/x}{12/+sq/2}", "", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.numerator) + " over " + c.denominator);
        std::string kind = c.before;
        plain_text(c.numerator, kind, false);
        plain_text(c.denominator, kind, true);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(Negated, TermsOutsideParenthesesTurnTheirSign) {
    struct Case {
        const char *text, *turned;
    } cases[] = {
        {"x-3", "-x+3"}, {"-x+3", "x-3"},       {"x^2-4", "-x^2+4"},         {"2", "-2"},
        {"-2", "2"},     {"2(x+1)", "-2(x+1)"}, {"(x+1)^2-3", "-(x+1)^2+3"}, {"+x-1", "-x+1"},
        {"", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(negated(c.text), c.turned);
    }
}

TEST(Letters, EachLetterByItsRule) {
    // a 2..19, b -20..-3, c 1..10, d -10..-1, f 1.0..70.9, g 1.0..1.9; a draw of .5 sits mid-range
    LetterRanges ranges =
        read_param_line("a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;"
                        "g=1;gs=1;gz=1;");
    struct Case {
        const char *text;
        bool numerator;
        std::vector<double> draws;
        const char *result;
    } cases[] = {
        {"{12/ax+c}", true, {0.5, 0}, "{12/ 11x+ 1}"},
        {"{12/x + b}", true, {0.9}, "{12/x - 4}"}, // b = -4: the "+ " goes, the magnitude follows
        {"{12/x + b}", true, {0}, "{12/x - 20}"},
        {"{12/x+d}", true, {0.55}, "{12/- 5}"},      // the two characters before it go, whatever they are
        {"{12/tg x}", true, {}, "{12/tg x}"},        // g after t stays in a numerator
        {"{12/tg x}", false, {0.5}, "{12/t 1.5 x}"}, // not in a denominator
        {"{12/gx}", true, {0.25}, "{12/ 1.2x}"},
        {"{12/fx}", true, {0.5}, "{12/ 36x}"},
        {"{12/e+ex}", true, {}, "{12/e+ex}"},       // e is not a coefficient here
        {"b", true, {0}, "- 20"},                   // nothing to remove before it
        {"{12/aa}", true, {0, 0.99}, "{12/ 2 19}"}, // every occurrence its own draw
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        RandomStream draws;
        draws.set_script(c.draws);
        EXPECT_EQ(replace_letters(c.text, ranges, c.numerator, draws), c.result);
        EXPECT_EQ(draws.script_left(), 0u);
    }
}

} // namespace
} // namespace varitask
