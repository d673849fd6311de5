/*
 * Checks the value type behind the placeholders: values come from literals, singles, doubles or
 * table entries, combine and magnitude work on them, and the tests read back the value, its kind
 * and its text. The kind matters because it decides how many digits show, so a wrong widening
 * appears as a changed number text. The exact zero runs through all the tests, as a neutral
 * operand, as the result of a failed command and as the answer to a bad table index.
 */
#include "placeholders/krok_value.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using Kind = KrokValue::Kind;

TEST(KrokValue, PrecisionFollowsTheOperands) {
    KrokValue s23 = KrokValue::single(2.3f), s11 = KrokValue::single(1.1f);
    KrokValue one = KrokValue::literal(1), zero;

    EXPECT_EQ(combine(s23, 's', one).text(), " 3.29999995231628"); // widened exactly, then added
    EXPECT_EQ(combine(s23, 's', s11).text(), " 3.4");              // both single: a single sum
    EXPECT_EQ(combine(s23, 's', zero).kind(), Kind::single);       // the exact zero has no precision
    EXPECT_EQ(combine(zero, 'p', KrokValue::double_(2)).kind(), Kind::double_);
    EXPECT_EQ(combine(zero, 'v', zero).kind(), Kind::exact_zero);
    EXPECT_EQ(combine(s23, 'z', KrokValue::single(1)).kind(), Kind::double_); // a power is a double
    // The text keeps its first position for the sign, a blank when positive. The magnitude must
    // stay single: widened to double, 2.3f would show as 2.29999995231628.
    EXPECT_EQ(magnitude(KrokValue::single(-2.3f)).text(), " 2.3");
    EXPECT_EQ(magnitude(KrokValue::double_(-2.5)).text(), " 2.5");
    EXPECT_EQ(zero.text(), " 0");
}

TEST(KrokValue, CommandsWithoutARealValueGiveZero) {
    struct Case {
        KrokValue a;
        char command;
        KrokValue b;
    } cases[] = {
        {KrokValue::double_(5), 'd', KrokValue()},                   // 5 / 0
        {KrokValue::single(5), 'd', KrokValue()},                    // single 5 / 0
        {KrokValue(), 'd', KrokValue()},                             // 0 / 0
        {KrokValue(), 'z', KrokValue::double_(-2)},                  // 0 to a negative power
        {KrokValue::double_(-3), 'z', KrokValue::single(2.3f)},      // negative base, fractional power
        {KrokValue::double_(1e300), 'p', KrokValue::double_(1e300)}, // overflow
        {KrokValue::single(3e38f), 'p', KrokValue::single(10)},      // single overflow
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.command) + " of " + c.a.text() + " and " + c.b.text());
        // A failed command yields a printable zero, not infinity or NaN, so the text stays a
        // number. In the last case 3e38 times 10 exceeds the single range of about 3.4e38, though
        // a double could hold 3e39.
        KrokValue r = combine(c.a, c.command, c.b);
        EXPECT_EQ(r.value(), 0.0);
        EXPECT_EQ(r.text(), " 0");
    }
}

TEST(KrokValue, TableEntries) {
    ProgramState s;
    s.coef_A0[1] = 5;
    s.coef_A1[9] = -2.5;
    s.coef_A2[2] = 7;
    s.coef_As[1] = 2.3f;
    s.coef_A0[10] = 99; // entries 10 to 20 cannot be named
    EXPECT_EQ(table_entry(s, "A0", '1').text(), " 5");
    EXPECT_EQ(table_entry(s, "A1", '9').text(), "-2.5");
    EXPECT_EQ(table_entry(s, "A2", '2').kind(), Kind::double_);
    EXPECT_EQ(table_entry(s, "As", '1').text(), " 2.3");
    EXPECT_EQ(table_entry(s, "As", '1').kind(), Kind::single);
    for (char index : {'0', ' ', 'x', '\0', '-'}) {
        // The index is traced as its character code, since '\0' and the blank would not show in a
        // message.
        SCOPED_TRACE(int(index));
        EXPECT_EQ(table_entry(s, "A0", index).kind(), Kind::exact_zero);
    }
    // A slot still holding its initial 0 reads as the exact zero, not as a double 0, so it imposes
    // no precision on a later sum.
    EXPECT_EQ(table_entry(s, "A0", '3').kind(), Kind::exact_zero); // never filled
    EXPECT_TRUE(is_table_name("As"));
    EXPECT_FALSE(is_table_name("a0"));
    EXPECT_FALSE(is_table_name("A3"));
    EXPECT_FALSE(is_table_name("A"));
}

} // namespace
} // namespace varitask
