#include "placeholders/zalepa.h"

#include "core/random_stream.h"
#include "core/refused.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace varitask {
namespace {

constexpr const char *line =
    "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;";

/// A line whose letters always take the given values (width 0).
std::string fixed_values(double a, double b, double c, double d, double e, double f = 1, double g = 1) {
    auto field = [](char letter, double value) {
        return std::string(1, letter) + "=0;" + letter + "s=" + std::to_string(value) + ";";
    };
    return field('a', a) + field('b', b) + field('c', c) + field('d', d) + field('e', e) + field('f', f) +
           field('g', g);
}

template <typename Table> std::vector<double> filled(const Table &table) {
    std::vector<double> out;
    for (std::size_t i = 1; i < table.size(); ++i)
        out.push_back(static_cast<double>(table[i]));
    while (!out.empty() && out.back() == 0)
        out.pop_back();
    return out;
}

struct Row {
    const char *tpl;
    std::vector<double> draws;
    const char *result;
    std::vector<double> a2, a1, a0, as;
};

void expect_rows(const std::vector<Row> &rows, const std::string &params) {
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tpl);
        ProgramState s;
        s.coef_A0.fill(99); // zalepa clears entries 1 to 20 itself
        s.coef_A0[0] = 0;
        RandomStream draws;
        draws.set_script(row.draws);
        std::string tpl = row.tpl;
        EXPECT_EQ(zalepa(s, draws, tpl, params), row.result);
        EXPECT_EQ(tpl, row.result);
        EXPECT_EQ(filled(s.coef_A2), row.a2);
        EXPECT_EQ(filled(s.coef_A1), row.a1);
        EXPECT_EQ(filled(s.coef_A0), row.a0);
        EXPECT_EQ(filled(s.coef_As), row.as);
        EXPECT_EQ(draws.script_left(), 0u); // one draw per letter
    }
}

TEST(Zalepa, WorkedExamples) {
    expect_rows(
        {
            {"ax^2+bx+c=0", {0.5, 0.1, 0.25}, "11x^2-19x+3=0", {11}, {-19}, {3}, {}},
            {"x^2-(a+c)x+A01/pA02}=0", {0.5, 0.25}, "x^2-(11+3)x+33=0", {}, {}, {11, 3}, {}},
            {"x^2+a^2=fx", {0.5, 0.25}, "x^2+36=36x", {}, {36}, {6}, {}}, // f (x pass) is drawn before a
            {"a(x+b)=A11 x", {0.5, 0.1}, "3(x-11)=0x", {}, {}, {-11}, {3}},
            {"bx=A01/mA11}", {0.1}, "-19x=19", {}, {-19}, {}, {}},
            // Constants are numbered by letter, then by position.
            {"c+a+c+a=0", {0.5, 0.1, 0.25, 0.75}, "3+11+8+3=0", {}, {}, {11, 3, 3, 8}, {}},
            // A system: one text, one set of tables, relation signs and "|" stay.
            {"ax+b>0|cx+d<0", {0.5, 0.5, 0.5, 0.5}, "11x-11>0|6x-5<0", {}, {11, 6}, {-11, -5}, {}},
        },
        line);
}

TEST(Zalepa, SignsAndRoles) {
    struct Case {
        const char *tpl;
        std::string params;
        const char *result;
    } cases[] = {
        {"x^2+bx", fixed_values(1, 7, 1, 1, 1), "x^27x"},   // the "+" went with b
        {"x^2+ bx", fixed_values(1, 7, 1, 1, 1), "x^2+7x"}, // here the blank went with b
        {"x^2+ bx", fixed_values(1, -7, 1, 1, 1), "x^2-7x"},
        {"x^2-bx", fixed_values(1, -7, 1, 1, 1), "x^2-7x"},
        {"-a", fixed_values(5, 1, 1, 1, 1), "-5"},
        {"-e", fixed_values(1, 1, 1, 1, -4), "+4"},
        {"+e", fixed_values(1, 1, 1, 1, -4), "-4"},
        {"x+ A01 =c", fixed_values(1, 1, -5, 1, 1), "x+-5=-5"},  // a blank keeps the pair apart
        {"bx^2+x=0", fixed_values(1, -3, 1, 1, 1), "-3x^2+x=0"}, // b takes a leading blank
        {"e x=0", fixed_values(1, 1, 1, 1, 4), "4x=0"},          // a constant that reads like an x term
        {"ax^3+c=0", fixed_values(1, 1, 2, 1, 1), "ax^3+2=0"},   // no role: stays a letter
        {"a^2+b^3=0", fixed_values(2, -3, 1, 1, 1), "4-27=0"},   // powers: no letter takes the sign
        {"d(x-1)+a=0", fixed_values(2, -3, 1, -4, 1), "-4(x-1)+2=0"},
        {"x + 3 - -2 = 0", fixed_values(1, 1, 1, 1, 1), "x+3--2=0"}, // no letters: blanks go, pairs merge
        {"x+-3=x--3", fixed_values(1, 1, 1, 1, 1), "x-3=x+3"},
        {"x-+3=0", fixed_values(1, 1, 1, 1, 1), "x-3=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tpl);
        ProgramState s;
        RandomStream draws(1);
        std::string tpl = c.tpl;
        EXPECT_EQ(zalepa(s, draws, tpl, c.params), c.result);
    }
}

TEST(Zalepa, MultipliersAreSinglePrecision) {
    std::string params = "a=0;as=1;b=0;bs=1;c=0;cs=1;d=0;ds=1;e=0;es=1;f=0;fs=12.3456789;fz=7;g=0;gs=1;";
    ProgramState s;
    RandomStream draws(1);
    std::string tpl = "f(x+1)=fx+As1";
    EXPECT_EQ(zalepa(s, draws, tpl, params), "12.34568(x+1)=12.3456789x+12.34568");
    EXPECT_EQ(s.coef_As[1], 12.3456789f);
}

TEST(Zalepa, TemplatePlaceholders) {
    // a = 2 (x), b = -3 (x), c = 5 (constant): A01 = 5, A11 = 2, A12 = -3.
    std::string params = fixed_values(2, -3, 5, 1, 1);
    struct Case {
        const char *tpl;
        const char *result;
    } cases[] = {
        {"c+ax+bx=A01/sA12/v3}", "5+2x-3x=-1"},  // 5 + -3 - 3
        {"c+ax+bx=A01/s-3/pA12}", "5+2x-3x=2"},  // the literal ends the chain
        {"c+ax+bx=A01/pA11/mA12}", "5+2x-3x=3"}, // "/m" takes |A12| and drops the rest
        {"c+ax+bx=A12+1", "5+2x-3x=-3+1"},       // a simple reference keeps the next character
        {"c+ax+bx=A01/dA02}", "5+2x-3x=0"},      // division by 0 gives 0
        {"c+ax+bx=A01/p1.5}", "5+2x-3x=7.5"},    // a literal is a decimal number
        {"c+ax+bx=A01/s1E1}", "5+2x-3x=15"},
        {"c+ax+bx=A01/s}", "5+2x-3x=5"}, // an empty literal is 0
        {"c+ax+bx=A05", "5+2x-3x=0"},    // unfilled
        {"c+ax+bx=A01/zA11}", "5+2x-3x=25"},
        {"c+ax+bx=As1", "5+2x-3x=0"},
        {"c+ax=A01/dA11}", "5+2x=2.5"}, // "/d" is the command, not the letter d
        // Outside the notation: left as written, later placeholders still filled.
        {"c=A01/s2+A01", "5=A01/s2+5"},               // never closed
        {"c=A01/qA01}+A01", "5=A01/qA01}+5"},         // no such command
        {"c=A01/m3}+A01", "5=A01/m3}+5"},             // "/m" takes a table reference only
        {"c=A01/sA01xA01}+A01", "5=A01/sA01xA01}+5"}, // an element that does not start with "/"
        {"c=A01/sA0}", "5=5"},                        // "A0" before "}" is a literal that reads 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tpl);
        ProgramState s;
        RandomStream draws(1);
        std::string tpl = c.tpl;
        EXPECT_EQ(zalepa(s, draws, tpl, params), c.result);
    }
}

TEST(Zalepa, MoreThanTwentyLettersOfOneRole) {
    struct Case {
        const char *term;
        const char *value; ///< what each term becomes
    } cases[] = {{"+ax^2", "+2x^2"}, {"+ax", "+2x"}, {"+a", "+2"}, {"+a(x)", "+2(x)"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term);
        std::string tpl, expected;
        for (int k = 0; k < 22; ++k) {
            tpl += c.term;
            expected += c.value;
        }
        tpl += "=0";
        expected += "=0";
        ProgramState s, untouched;
        RandomStream draws(1);
        EXPECT_EQ(zalepa(s, draws, tpl, fixed_values(2, 1, 1, 1, 1)),
                  expected); // every letter gets its value
        for (auto *table : {&s.coef_A2, &s.coef_A1, &s.coef_A0}) {
            EXPECT_EQ((*table)[0], 0.0);
            EXPECT_TRUE(filled(*table).empty() || filled(*table) == std::vector<double>(20, 2));
        }
        EXPECT_EQ(s.coef_As[0], 0.0f);
        EXPECT_TRUE(filled(s.coef_As).empty() || filled(s.coef_As) == std::vector<double>(20, 2));
        EXPECT_EQ(s.factor_table, untouched.factor_table);
        EXPECT_EQ(s.display_mode, untouched.display_mode);
    }
}

TEST(Zalepa, MalformedParameterLineIsRefusedAndChangesNothing) {
    ProgramState s;
    RandomStream draws(1);
    s.coef_A0[1] = 7;
    std::string tpl = "ax+b=0";
    EXPECT_THROW(zalepa(s, draws, tpl, "a=1;b=2;"), Refused);
    EXPECT_EQ(tpl, "ax+b=0");
    EXPECT_EQ(s.coef_A0[1], 7);
}

TEST(Zalepa, RandomTemplatesEnd) {
    const char *pieces[] = {"a", "b",  "c",  "d",  "e", "f", "g",  "x",  "x^2", "^", "^3",
                            "(", ")",  "+",  "-",  " ", "=", "A0", "A1", "As",  "A", "1",
                            "2", "/s", "/d", "/m", "/", "}", "|",  "-3", ".5"};
    std::mt19937 random(71);
    RandomStream draws(71);
    for (int round = 0; round < 2000; ++round) {
        std::string tpl;
        int count = static_cast<int>(random() % 16);
        for (int k = 0; k < count; ++k)
            tpl += pieces[random() % std::size(pieces)];
        SCOPED_TRACE("\"" + tpl + "\"");
        ProgramState s;
        std::string result = tpl;
        zalepa(s, draws, result, line);
        EXPECT_EQ(result.find(' '), std::string::npos);
        EXPECT_EQ(s.coef_A0[0], 0.0);
        EXPECT_EQ(s.coef_A1[0], 0.0);
        EXPECT_EQ(s.coef_A2[0], 0.0);
        EXPECT_EQ(s.coef_As[0], 0.0f);
        // What stands before the first letter or placeholder comes through, blanks dropped.
        // (b and d take the character before them).
        std::size_t first = std::min(tpl.find_first_of("abcdefgA"), tpl.size());
        if (first > 0 && first < tpl.size() && (tpl[first] == 'b' || tpl[first] == 'd'))
            --first;
        std::string before;
        for (char c : tpl.substr(0, first))
            if (c != ' ')
                before += c;
        if (before.find_first_of("+-") == std::string::npos) {
            EXPECT_EQ(result.substr(0, before.size()), before);
        }
    }
}

} // namespace
} // namespace varitask
