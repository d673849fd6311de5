#include "placeholders/fraction_reduction.h"

#include <gtest/gtest.h>

#include <random>

namespace varitask {
namespace {

struct Case {
    const char *markup;
    const char *reduced;
};

void expect_reduced(std::initializer_list<Case> cases) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(reduce_fractions(c.markup), c.reduced);
    }
}

TEST(FractionMode, ReducesByTheGreatestCommonDivisor) {
    expect_reduced({
        {"{ch}{12/12x}{zn}{12/18}{dr/=}", "{ch}{12/ 2x}{zn}{12/ 3}{dr/=}"},
        {"{ch}{12/4}{zn}{12/2}{dr/-}", "{ch}{12/ 2}{zn}{1}{dr/-}"},      // denominator 1: the short form
        {"{ch}{12/6}{zn}{12/-4}{dr/=}", "{ch}{12/ 3}{zn}{12/-2}{dr/=}"}, // each keeps its sign
        {"{ch}{12/-2}{zn}{12/4}{dr/=}", "{ch}{12/-1}{zn}{12/ 2}{dr/=}"},
        {"{ch}{12/-2x}{zn}{12/4}{dr/=}", "{ch}{12/-x}{zn}{12/ 2}{dr/=}"},
        {"{ch}{12/x}{zn}{12/7}{dr/=}", "{ch}{12/x}{zn}{12/ 7}{dr/=}"}, // empty run: 1, written empty
        {"{ch}{12/4}{zn}{12/6}{dr/=} ", "{ch}{12/ 2}{zn}{12/ 3}{dr/=} "},
        {"{ch}{12/ 6x}{zn}{12/-4}{dr/=} ", "{ch}{12/ 3x}{zn}{12/-2}{dr/=} "},
        {"{ch}{12/00}{zn}{12/5}{dr/=}", "{ch}{12/1}{zn}{12/ 5}{dr/=}"}, // "00" reads 0 and counts as 1
        {"{ch}{12/3}{zn}{12/5}{dr/=}", "{ch}{12/ 3}{zn}{12/ 5}{dr/=}"}, // nothing to reduce: number texts
        {"{ch}{12/2}{zn}{12/4}{dr/+}{ch}{12/6}{zn}{12/9}{dr/=}",
         "{ch}{12/1}{zn}{12/ 2}{dr/+}{ch}{12/ 2}{zn}{12/ 3}{dr/=}"},
        {"{ch}{12/12345678900}{zn}{12/3}{dr/=}", "{ch}{12/ 4115226300}{zn}{1}{dr/=}"}, // eleven digits
    });
}

TEST(FractionMode, ZeroNumerators) {
    expect_reduced({
        // The zero term and the sign element after it go.
        {"{ch}{12/ 0}{zn}{12/5}{dr/+}{ch}{12/3}{zn}{12/6}{dr/=} ", "{ch}{12/1}{zn}{12/ 2}{dr/=} "},
        // A zero last term: the rest of the text becomes " | ".
        {"{ch}{12/3}{zn}{12/6}{dr/+}{ch}{12/ 0}{zn}{12/5}{dr/=} ", "{ch}{12/1}{zn}{12/ 2}{dr/+} | "},
        {"{ch}{12/  0  }{zn}{12/5}{dr/=}", " | "},
        // After a removal the text is read again from the start; "-x" keeps its sign.
        {"{ch}{12/-2x}{zn}{12/4}{dr/+}{ch}{12/0}{zn}{12/5}{dr/+}{ch}{12/3}{zn}{12/6}{dr/=}",
         "{ch}{12/-x}{zn}{12/ 2}{dr/+}{ch}{12/1}{zn}{12/ 2}{dr/=}"},
    });
}

TEST(FractionMode, LeavesWhatItCannotReduce) {
    expect_reduced({
        {"{ch}{12/5}{zn}{1}{dr/=}", "{ch}{12/5}{zn}{1}{dr/=}"}, // already the short denominator
        {"{ch}{12/0}{zn}{1}{dr/=}", "{ch}{12/0}{zn}{1}{dr/=}"},
        {"x+1 = 2", "x+1 = 2"},
        {"{ch}{14/4}{zn}{12/2}{dr/=}", "{ch}{14/4}{zn}{12/2}{dr/=}"}, // only size 12 numerators
        // ... and a fraction after it is reduced with its own denominator, not the one before it.
        {"{ch}{14/4}{zn}{12/2}{dr/+}{ch}{12/6}{zn}{12/3}{dr/=}",
         "{ch}{14/4}{zn}{12/2}{dr/+}{ch}{12/ 2}{zn}{1}{dr/=}"},
        // A numerator with no denominator marker after it ends the pass.
        {"{ch}{12/4}{dr/=}", "{ch}{12/4}{dr/=}"},
        {"{ch}{12/4}{zn}{12/2}{dr/+}{ch}{12/6}{dr/=}", "{ch}{12/ 2}{zn}{1}{dr/+}{ch}{12/6}{dr/=}"},
        {"{ch}{12/6", "{ch}{12/6"},
        {"{ch}{12/6}{zn}{1", "{ch}{12/ 6}{zn}{1"}, // a denominator cut short
    });
}

TEST(FractionMode, LettersAfterADenominatorOfOneAndALoneMinus) {
    expect_reduced({
        // A denominator that reduces to 1 before a letter keeps its segment: 2/x, not "{1x}".
        {"{ch}{12/6}{zn}{12/3x}{dr/=}", "{ch}{12/ 2}{zn}{12/x}{dr/=}"},
        {"{ch}{12/3}{zn}{12/x}{dr/=}", "{ch}{12/ 3}{zn}{12/x}{dr/=}"},
        {"{ch}{12/4}{zn}{12/4x}{dr/=}", "{ch}{12/1}{zn}{12/x}{dr/=}"},
        // A lone "-" is -1: the sign stays.
        {"{ch}{12/-x}{zn}{12/4}{dr/=}", "{ch}{12/-x}{zn}{12/ 4}{dr/=}"},
        {"{ch}{12/2}{zn}{12/-x}{dr/=}", "{ch}{12/ 2}{zn}{12/-1x}{dr/=}"},
    });
}

TEST(FractionMode, RandomMarkupEndsAndKeepsTheTextBeforeTheFirstFraction) {
    const char *pieces[] = {"{ch}{12/", "{zn}{12/", "{zn}{1", "}", "{dr/=}", "{dr/+}", "0", " 0",   "4",
                            "12",       "-",        "+",      " ", "x",      "{",      "|", "  0  "};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int count = static_cast<int>(random() % 16);
        for (int k = 0; k < count; ++k)
            text += pieces[random() % std::size(pieces)];
        SCOPED_TRACE("\"" + text + "\"");
        std::string reduced = reduce_fractions(text);
        std::size_t first = std::min(text.find("{ch}{12/"), text.size());
        EXPECT_EQ(reduced.substr(0, first), text.substr(0, first));
        if (first == text.size()) {
            EXPECT_EQ(reduced, text);
        }
    }
}

} // namespace
} // namespace varitask
