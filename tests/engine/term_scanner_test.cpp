#include "engine_fixture.h"

#include "core/cp1251.h"
#include "core/refused.h"
#include "engine/param_line.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

using detail::TermRow;
using testing::plain_values;
using testing::rows;
using testing::scanned;
using Rows = std::vector<TermRow>;

// Rows are {partner, value, group, closing}; the letters draw a = 5, b = -7, c = 3.
struct ScanCase {
    const char *tpl;
    Rows sq_left, sq_right, x_left, x_right, const_left, const_right;
};

const ScanCase scan_cases[] = {
    {"ax^2+bx+c=0", {{0, 5, 0, 0}}, {}, {{0, -7, 0, 0}}, {}, {{0, 3, 0, 0}}, {{0, 0, 0, 0}}},
    {"x^2-5x+6=0", {{0, 1, 0, 0}}, {}, {{0, -5, 0, 0}}, {}, {{0, 6, 0, 0}}, {{0, 0, 0, 0}}},
    // First factor: partner 2 from ")("; second factor: partner = its own group.
    {"(x+1)(x-3)=0", {}, {}, {{2, 1, 1, 1}, {2, 1, 2, 1}}, {}, {{2, 1, 1, 1}, {2, -3, 2, 1}}, {{0, 0, 0, 0}}},
    {"(x+2)^2=0", {}, {}, {{0, 1, 1, 2}}, {}, {{0, 2, 1, 2}}, {{0, 0, 0, 0}}},
    {"(x+1)-(x+2)=0", {}, {}, {{0, 1, 1, 1}, {0, 1, 2, 1}}, {}, {{0, 1, 1, 1}, {0, 2, 2, 1}}, {{0, 0, 0, 0}}},
    // The 3 before "(" is a multiplier, not a constant; x after "=" has coefficient 1.
    {"3(x+1)=x", {}, {}, {{0, 1, 1, 1}}, {{0, 1, 0, 0}}, {{0, 1, 1, 1}}, {}},
    {"2.5x=-3x", {}, {}, {{0, 2.5, 0, 0}}, {{0, -3, 0, 0}}, {}, {}},
    {"x=5", {}, {}, {{0, 1, 0, 0}}, {}, {}, {{0, 5, 0, 0}}},
    {"-x^2+12x-.5=-x^2-x",
     {{0, -1, 0, 0}},
     {{0, -1, 0, 0}},
     {{0, 12, 0, 0}},
     {{0, -1, 0, 0}},
     {{0, -.5, 0, 0}},
     {}},
    {"(-x^2+2)^2=(x-2)", {{0, -1, 1, 2}}, {}, {}, {{0, 1, 2, 1}}, {{0, 2, 1, 2}}, {{0, -2, 2, 1}}},
    // +c, (c and =c are constants; -c is none; cx and c( are no constants.
    {"x+c-c+(c+1)=c+cx+c(x)",
     {},
     {},
     {{0, 1, 0, 0}},
     {{0, 3, 0, 0}, {0, 1, 2, 1}},
     {{0, 3, 0, 0}, {0, 3, 1, 1}, {0, 1, 1, 1}},
     {{0, 3, 0, 0}}},
    // ") " closes a group on the right side only; on the left the walk goes on to "=".
    {"(x+1) =(x+1)", {}, {}, {{0, 1, 1, 0}}, {{0, 1, 2, 1}}, {{0, 1, 1, 0}}, {{0, 1, 2, 1}}},
    // x^2 and x before "(" multiply the group; ax^2( is no x^2 term.
    {"ax^2(x+1)=x(x-1)", {}, {}, {{0, 1, 1, 1}}, {{0, 1, 2, 1}}, {{0, 1, 1, 1}}, {{0, -1, 2, 1}}},
    // Placeholder terms are left to the placeholder pass.
    {"A21x^2+A11x+A01=0", {}, {}, {}, {}, {}, {{0, 0, 0, 0}}},
};

TEST(TermScanner, RecordsEveryTermWithItsGroupAndClosing) {
    for (const ScanCase &c : scan_cases) {
        SCOPED_TRACE(c.tpl);
        RandomStream draws(1);
        detail::KvRun run = scanned(draws, c.tpl);
        const detail::TermTables &t = run.terms;
        EXPECT_EQ(rows(t.sq_left), c.sq_left) << "sq_left";
        EXPECT_EQ(rows(t.sq_right), c.sq_right) << "sq_right";
        EXPECT_EQ(rows(t.x_left), c.x_left) << "x_left";
        EXPECT_EQ(rows(t.x_right), c.x_right) << "x_right";
        EXPECT_EQ(rows(t.const_left), c.const_left) << "const_left";
        EXPECT_EQ(rows(t.const_right), c.const_right) << "const_right";
    }
}

TEST(TermScanner, ThePassesDrawInTheirOrderAndAppendInTemplateOrder) {
    // x^2 pass, then x pass, then constants: c, standing first, is drawn last.
    RandomStream draws(1);
    draws.set_script({0.5, 0.25, 0.1, 0.25});
    detail::KvRun run = scanned(draws, "c+bx+ax^2+ax^2=0", fixed_param_line);
    EXPECT_EQ(run.coef.n_a2, 2);
    EXPECT_EQ(run.coef.coef_A2[1], 11); // 2 + floor(18 * 0.5)
    EXPECT_EQ(run.coef.coef_A2[2], 6);  // a drawn again: every occurrence has its own draw
    EXPECT_EQ(run.coef.n_a1, 1);
    EXPECT_EQ(run.coef.coef_A1[1], -19);
    EXPECT_EQ(run.coef.n_a0, 1);
    EXPECT_EQ(run.coef.coef_A0[1], 3);
    EXPECT_EQ(rows(run.terms.const_left), (Rows{{0, 3, 0, 0}}));
}

TEST(TermScanner, NumbersAndPlaceholdersDrawNothing) {
    RandomStream draws(1);
    draws.set_script({0.5});
    detail::KvRun run = scanned(draws, "x^2-5x+6=A01x", fixed_param_line);
    EXPECT_EQ(run.coef.n_a2 + run.coef.n_a1 + run.coef.n_a0, 0);
    EXPECT_EQ(draws.script_left(), 1u);
}

TEST(TermScanner, AnEleventhTermOfOneKindOnOneSideIsRefused) {
    RandomStream draws(1);
    EXPECT_NO_THROW(scanned(draws, "x+x+x+x+x+x+x+x+x+x=x+x+x+x+x+x+x+x+x+x"));
    try {
        scanned(draws, "x+x+x+x+x+x+x+x+x+x+x=0");
        ADD_FAILURE() << "not refused";
    } catch (const Refused &refused) {
        EXPECT_THAT(refused.what(), ::testing::HasSubstr("\"x+x+x+x+x+x+x+x+x+x+x=0\""));
        EXPECT_THAT(refused.what(), ::testing::HasSubstr("more than 10 x terms on the left"));
    }
    EXPECT_THROW(scanned(draws, "0=1+2+3+4+5+6+7+8+9+10+11"), Refused);
    EXPECT_THROW(scanned(draws, "ax^2+ax^2+ax^2+ax^2+ax^2+ax^2+ax^2+ax^2+ax^2+ax^2+ax^2=0"), Refused);
}

} // namespace
} // namespace varitask
