/*
 * Checks how a parameter line becomes a width, a start and a count of decimals for the letters a
 * to g, and how a draw from 0 up to 1 becomes a letter's value. Lines go through read_param_line,
 * and the resulting ranges feed either draw_value, which takes its draw from a random stream, or
 * value_for_draw, which is given the draw and so can be tested at exact points. Lines that break
 * the field order must end in a Refused that names the key.
 */
#include "engine/param_line.h"

#include "core/random_stream.h"
#include "core/refused.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace varitask {
namespace {

using ::testing::HasSubstr;

// The largest float below 1. With width 18 the product stays under 18, so its floor is 17 and the
// top value of a is 2 + 17 = 19.
constexpr float largest_draw = 1.0f - 1.0f / 16777216.0f; // 1 - 2^-24

/// Every value from first to last in steps of 1/10^decimals, as the reader's cut makes them.
std::set<double> steps(int first_tenths, int last_tenths, double scale) {
    std::set<double> values;
    // Both ends are included. Each value is one division of whole numbers, not a running sum of
    // 0.1, because the tests compare doubles exactly and a sum would drift.
    for (int k = first_tenths; k <= last_tenths; ++k)
        values.insert(k / scale);
    return values;
}

std::set<double> whole(int first, int last) {
    return steps(first, last, 1.0);
}

TEST(ParamLine, FixedLineReadsItsRanges) {
    LetterRanges r = read_param_line(fixed_param_line);
    const double width[] = {18, 18, 10, 10, 20, 70, 1}, start[] = {2, -20, 1, -10, -10, 1, 1};
    const double decimals[] = {0, 0, 0, 0, 0, 1, 1};
    for (char letter = 'a'; letter <= 'g'; ++letter) {
        SCOPED_TRACE(letter);
        std::size_t i = static_cast<std::size_t>(letter - 'a');
        EXPECT_EQ(r.width_of(letter), width[i]);
        EXPECT_EQ(r.start_of(letter), start[i]);
        EXPECT_EQ(r.decimals_of(letter), decimals[i]);
    }
    // The "%" in front is ignored: the values come from searching the keys.
    LetterRanges plain = read_param_line(std::string(fixed_param_line).substr(1));
    EXPECT_EQ(plain.width, r.width);
    EXPECT_EQ(plain.start, r.start);
    EXPECT_EQ(plain.decimals, r.decimals);
}

// Membership is checked on each draw and coverage after the loop, so both a stray value and an
// unreachable one fail. The longest list is f with 700 values; 40000 draws give each about 57
// hits, and the fixed seed makes the outcome repeatable.
TEST(ParamLine, FixedLineDrawsReachEveryValueAndNothingElse) {
    const LetterRanges r = read_param_line(fixed_param_line);
    const struct {
        char letter;
        std::set<double> values;
    } cases[] = {
        {'a', whole(2, 19)},  {'b', whole(-20, -3)},       {'c', whole(1, 10)},        {'d', whole(-10, -1)},
        {'e', whole(-10, 9)}, {'f', steps(10, 709, 10.0)}, {'g', steps(10, 19, 10.0)},
    };
    RandomStream draws(2024);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.letter);
        std::set<double> seen;
        for (int i = 0; i < 40000; ++i) {
            double v = draw_value(r, c.letter, draws);
            ASSERT_EQ(c.values.count(v), 1u) << v;
            seen.insert(v);
        }
        EXPECT_EQ(seen, c.values);
        // The ends of the range come from the smallest and the largest draw.
        EXPECT_EQ(value_for_draw(r, c.letter, 0.0f), *c.values.begin());
        EXPECT_EQ(value_for_draw(r, c.letter, largest_draw), *c.values.rbegin());
    }
}

// The product has to be formed in double too: 10 * 0.7f computed in float rounds up to 7 and would
// give 7 here instead of 6.
TEST(ParamLine, DrawIsWidenedExactlyFromSinglePrecision) {
    LetterRanges r = read_param_line("a=10;as=0;b=18;bs=-20;c=1;cs=0;d=1;ds=0;e=1;es=0;f=1;fs=0;g=1;gs=0;");
    // 0.7f is 0.699999988..., so 10 r is just below 7; a draw rounded to the double 0.7 would give 7.
    EXPECT_EQ(value_for_draw(r, 'a', 0.7f), 6);
    // 0.1f is 0.100000001..., 18 r = 1.8000000268: b = -20 + 1.
    EXPECT_EQ(value_for_draw(r, 'b', 0.1f), -19);
}

// A whole letter is start + floor(width * r), and the floor goes down for negative products as
// well: -3 * 0.01 = -0.03 floors to -1, so the value is 5 - 1 = 4, where cutting towards zero
// would give 5. Only the product is floored, so a start of 0.5 keeps its fraction: 0.5 + floor(4 *
// 0.5) = 2.5.
TEST(ParamLine, RangeEdgeCases) {
    const struct {
        const char *what;
        const char *line;
        char letter;
        float r;
        double value;
    } cases[] = {
        {"width 0 gives the start", "a=0;as=7;b=0;bs=-3;c=0;cs=0;d=0;ds=0;e=0;es=0;f=0;fs=2.5;g=0;gs=0;", 'a',
         0.9f, 7},
        {"width 0, decimal letter", "a=0;as=7;b=0;bs=-3;c=0;cs=0;d=0;ds=0;e=0;es=0;f=0;fs=2.5;fz=1;g=0;gs=0;",
         'f', 0.9f, 2.5},
        {"negative width, r = 0 gives the start",
         "a=-3;as=5;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=0;fs=0;g=0;gs=0;", 'a', 0.0f, 5},
        {"negative width, r > 0 floors down",
         "a=-3;as=5;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=0;fs=0;g=0;gs=0;", 'a', 0.01f, 4},
        {"negative width, largest r", "a=-3;as=5;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=0;fs=0;g=0;gs=0;", 'a',
         largest_draw, 2},
        {"start with a fraction", "a=4;as=0.5;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=0;fs=0;g=0;gs=0;", 'a',
         0.5f, 2.5},
        {"decimals cut, not rounded", "a=0;as=0;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=1;fs=1;fz=1;g=0;gs=0;",
         'f', 0.99f, 1.9},
        {"two decimals", "a=0;as=0;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=1;fs=1;fz=2;g=0;gs=0;", 'f', 0.999f,
         1.99},
        {"no fz: f is whole", "a=0;as=0;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=70;fs=1;g=1;gs=1;gz=1;", 'f',
         0.999f, 70},
        {"no fz: g= is the field after fs=",
         "a=0;as=0;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=0;es=0;f=70;fs=1;g=1;gs=1;gz=1;", 'g', 0.55f, 1.5},
        {"values by the text-to-number rule",
         "a= 1 0;as=2abc;b=;bs=0;c=0;cs=0;d=0;ds=0;e=1E1;es=0;f=0;fs=0;g=0;gs=0;", 'a', 0.5f, 7},
        {"an empty value reads 0", "a= 1 0;as=2abc;b=;bs=4;c=0;cs=0;d=0;ds=0;e=1E1;es=0;f=0;fs=0;g=0;gs=0;",
         'b', 0.5f, 4},
        {"an exponent belongs to the number",
         "a=0;as=0;b=0;bs=0;c=0;cs=0;d=0;ds=0;e=1E1;es=0;f=0;fs=0;g=0;gs=0;", 'e', 0.55f, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Blanks inside a number are skipped and text after it is dropped: "a= 1 0;as=2abc;" reads
        // as width 10 and start 2, so the draw 0.5 gives 2 + 5 = 7.
        EXPECT_EQ(value_for_draw(read_param_line(c.line), c.letter, c.r), c.value);
    }
}

// The fields have one fixed order, and the message names the key at which reading failed. A line
// starting with "as=" is therefore refused for "a=", and "fz=" is accepted between "fs=" and "g="
// but not at the end.
TEST(ParamLine, MalformedLinesAreRefusedNamingTheKey) {
    const struct {
        const char *line;
        const char *key;
    } cases[] = {
        {"a=18;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;g=1;gs=1;",
         "\"as=\""}, // a key missing
        {"as=2;a=18;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;g=1;gs=1;", "\"a=\""}, // order
        {"a=18;;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;g=1;gs=1;",
         "\"as=\""}, // extra ";"
        {"a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;g=1;gs=1", "\"gs=\""}, // last ";"
        {"a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;g=1;gs=1;fz=1;",
         "\"fz=\""}, // fz late
        {"", "\"a=\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        try {
            read_param_line(c.line);
            // Without this line, a malformed line that was read without complaint would pass the
            // test.
            ADD_FAILURE() << "not refused";
        } catch (const Refused &refused) {
            // The quotation marks belong to the expected text, so a bare as= inside a quoted
            // parameter line does not satisfy the check.
            EXPECT_THAT(refused.what(), HasSubstr(c.key));
            EXPECT_THAT(refused.what(), HasSubstr("parameter line"));
        }
    }
}

} // namespace
} // namespace varitask
