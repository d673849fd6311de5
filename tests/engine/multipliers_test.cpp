#include "engine_fixture.h"

#include "core/refused.h"
#include "engine/param_line.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

using detail::MultRow;
using detail::TermRow;
using testing::rows;
using testing::scanned;
using Mults = std::vector<MultRow>;
using Rows = std::vector<TermRow>;

detail::KvRun multiplied(RandomStream &draws, const std::string &tpl,
                         const ProgramState &s = ProgramState()) {
    return scanned(draws, tpl, testing::plain_values, true, s);
}

// Rows are {value, group, power}; the letters draw a = 5, b = -7, d = -2, e = 4, f = 1.5, g = 1.2.
TEST(Multipliers, WhatStandsBeforeTheGroup) {
    const struct {
        const char *tpl;
        Mults mult;
    } cases[] = {
        {"2(x+3)(x-1)=0", {{2, 1, 0}}}, // the second factor of a product gets none
        {"-(x-4)=0", {{-1, 1, 0}}},
        {"x(x+1)=6", {{1, 1, 1}}},
        {"12x(x-1)=0", {{12, 1, 1}}},
        {"3x^2(x+1)=0", {{3, 1, 2}}},
        {"-x^2(x+1)=0", {{-1, 1, 2}}},
        {"-a(x+1)=0", {{5, 1, 0}}}, // a letter's sign is its own, not the one written before it
        {"ax^2(x+1)=0", {{5, 1, 2}}},
        {"x+bx(x+1)+d(x-1)=e(x+2)", {{-7, 1, 1}, {-2, 2, 0}, {4, 3, 0}}},
        {"x=-2.5(x+1)", {{-2.5f, 1, 0}}},
        {"0=(x+1)^2", {{1, 1, 0}}},
        {"0.1(x+1)+g(x+2)=0", {{0.1f, 1, 0}, {1.2f, 2, 0}}}, // single precision
        // The walk resumes four positions after the sign: the "-" of the second group is not seen.
        {"-(x)-(x+1)=0", {{-1, 1, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tpl);
        RandomStream draws(1);
        EXPECT_EQ(rows(multiplied(draws, c.tpl).mult), c.mult);
    }
}

TEST(Multipliers, LettersAreDrawnOnceAndAppendedToCoefAs) {
    RandomStream draws(1);
    detail::KvRun run = multiplied(draws, "ax^2(x+1)+f(x-1)+g(x)=0");
    EXPECT_EQ(run.coef.n_as, 3);
    EXPECT_EQ(run.coef.coef_As[1], 5.0f);
    EXPECT_EQ(run.coef.coef_As[2], 1.5f);
    EXPECT_EQ(run.coef.coef_As[3], 1.2f); // rounded to single precision like the row
    EXPECT_EQ(run.coef.n_a2, 0);          // ax^2( is no x^2 term
    EXPECT_TRUE(rows(run.terms.sq_left).empty());
    // Numbers before a group are not appended.
    EXPECT_EQ(multiplied(draws, "3(x+1)=0").coef.n_as, 0);
}

TEST(Multipliers, AnEleventhMultiplierIsRefused) {
    RandomStream draws(1);
    // Ten groups, five on each side, stay within the term tables.
    const std::string ten = "(x+1)+(x+1)+(x+1)+(x+1)+(x+1)=(x+1)+(x+1)+(x+1)+(x+1)+(x+1)";
    EXPECT_EQ(multiplied(draws, ten).mult.count, 10);
    try {
        multiplied(draws, ten + "+(x+1)");
        ADD_FAILURE() << "not refused";
    } catch (const Refused &refused) {
        EXPECT_THAT(refused.what(), ::testing::HasSubstr("more than 10 group multipliers"));
    }
    // Placeholder multipliers count too.
    EXPECT_THROW(multiplied(draws, ten + "+A01(x+1)"), Refused);
}

TEST(Placeholders, ReferToValuesDrawnInThisRun) {
    // a is drawn by the x^2 pass into coef_A2(1); A21x adds an x term with that value.
    RandomStream draws(1);
    draws.set_script({0.5, 0.25});
    detail::KvRun run = scanned(draws, "ax^2+A21x+c=0", fixed_param_line, true);
    EXPECT_EQ(rows(run.terms.sq_left), (Rows{{0, 11, 0, 0}}));
    EXPECT_EQ(rows(run.terms.x_left), (Rows{{0, 11, 0, 0}}));
    EXPECT_EQ(rows(run.terms.const_left), (Rows{{0, 3, 0, 0}}));
}

TEST(Placeholders, KlNewKeepsTheTablesFromBefore) {
    ProgramState s;
    s.kl_new = 1;
    s.coef_A0[1] = 3;
    s.coef_A1[1] = -2;
    s.coef_A2[2] = 7;
    s.coef_As[1] = 0.5f;
    RandomStream draws(1);
    draws.set_script({0.5});
    detail::KvRun run = multiplied(draws, "A01x^2+A11x+A01=A22x^2+As1x(x+1)", s);
    EXPECT_EQ(rows(run.terms.sq_left), (Rows{{0, 3, 0, 0}}));
    EXPECT_EQ(rows(run.terms.x_left), (Rows{{0, -2, 0, 0}}));
    EXPECT_EQ(rows(run.terms.const_left), (Rows{{0, 3, 0, 0}}));
    EXPECT_EQ(rows(run.terms.sq_right), (Rows{{0, 7, 0, 0}}));
    EXPECT_EQ(rows(run.mult), (Mults{{0.5f, 1, 1}}));
    EXPECT_EQ(rows(run.terms.x_right), (Rows{{0, 1, 1, 1}}));
    EXPECT_EQ(rows(run.terms.const_right), (Rows{{0, 1, 1, 1}}));
    EXPECT_EQ(draws.script_left(), 1u); // nothing drawn
}

TEST(Placeholders, AnEntryNotFilledInThisRunReadsZero) {
    RandomStream draws(1);
    ProgramState s; // kl_new 0: the 9 left in the table is cleared before the run
    s.coef_A0[5] = 9;
    EXPECT_EQ(rows(multiplied(draws, "x+A05=0", s).terms.const_left), (Rows{{0, 0, 0, 0}}));
}

TEST(Placeholders, KindOfTermAndItsGroup) {
    RandomStream draws(1);
    ProgramState s;
    s.kl_new = 1;
    for (std::size_t k = 1; k <= 4; ++k)
        s.coef_A0[k] = static_cast<double>(k);
    {
        SCOPED_TRACE("a product of two groups: partner 2 in both");
        detail::KvRun run = multiplied(draws, "(A01x+A02)(A03x+A04)=0", s);
        EXPECT_EQ(rows(run.terms.x_left), (Rows{{2, 1, 1, 1}, {2, 3, 2, 1}}));
        EXPECT_EQ(rows(run.terms.const_left), (Rows{{2, 2, 1, 1}, {2, 4, 2, 1}}));
        EXPECT_EQ(rows(run.mult), (Mults{{1, 1, 0}}));
    }
    {
        SCOPED_TRACE("a blank after \"(\": the placeholder stands in no group");
        detail::KvRun run = multiplied(draws, "( A01x+1)=0", s);
        EXPECT_EQ(rows(run.terms.x_left), (Rows{{0, 1, 0, 1}}));
        EXPECT_EQ(rows(run.terms.const_left), (Rows{{0, 1, 1, 1}}));
    }
    {
        SCOPED_TRACE("\") \" closes a placeholder's group on the left side too, not the scanner's");
        detail::KvRun run = multiplied(draws, "(A01x+1) =0", s);
        EXPECT_EQ(rows(run.terms.x_left), (Rows{{0, 1, 1, 1}}));
        EXPECT_EQ(rows(run.terms.const_left), (Rows{{0, 1, 1, 0}}));
    }
    {
        SCOPED_TRACE("a squared group, a multiplier on the right side, an unknown follower");
        detail::KvRun run = multiplied(draws, "(A01x^2-A02)^2=A03(x+A04)+A01^2", s);
        EXPECT_EQ(rows(run.terms.sq_left), (Rows{{0, 1, 1, 2}}));
        EXPECT_EQ(rows(run.terms.const_left), (Rows{{0, 2, 1, 2}}));
        EXPECT_EQ(rows(run.terms.x_right), (Rows{{0, 1, 2, 1}}));
        EXPECT_EQ(rows(run.terms.const_right), (Rows{{0, 4, 2, 1}}));
        EXPECT_EQ(rows(run.mult), (Mults{{1, 1, 0}, {3, 2, 0}}));
    }
}

TEST(Placeholders, PlaceholderTermsCountTowardsTheTableLimit) {
    RandomStream draws(1);
    EXPECT_NO_THROW(multiplied(draws, "x+x+x+x+x+x+x+x+x+x=0"));
    EXPECT_THROW(multiplied(draws, "x+x+x+x+x+x+x+x+x+x+A11x=0"), Refused);
}

} // namespace
} // namespace varitask
