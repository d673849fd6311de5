#include "placeholders/scan_placeholders.h"

#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <random>

namespace varitask {
namespace {

/// Tables of a drawn task: A01 = 5, A02 = -3, A03 = 2, A11 = 4, A12 = -3, A21 = 7,
/// As1 = 2.3, As2 = 1.1; every other entry unfilled.
ProgramState drawn_task() {
    ProgramState s;
    s.coef_A0[1] = 5;
    s.coef_A0[2] = -3;
    s.coef_A0[3] = 2;
    s.coef_A1[1] = 4;
    s.coef_A1[2] = -3;
    s.coef_A2[1] = 7;
    s.coef_As[1] = 2.3f;
    s.coef_As[2] = 1.1f;
    return s;
}

struct Case {
    const char *text;
    const char *scanned;
};

/// Question mode: the scanned text followed by the characters the loop left (as x_text
/// puts them back). Answer mode: the scanned text alone (otv_drob drops the rest).
void expect_scans(const Case *begin, const Case *end, ScanMode mode) {
    for (const Case *c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        ProgramState s = drawn_task();
        ScanResult r = scan_placeholders_with_rest(s, c->text, mode);
        EXPECT_EQ(mode == ScanMode::question ? r.text + r.rest : r.text, c->scanned);
    }
}

// The texts end in "##", standing for the end of a longer text.
TEST(ScanPlaceholders, SimpleReferencesConsumeTheirBlank) {
    const Case cases[] = {
        {"x=A00 ##", "x= 0##"},     // entry 0 reads 0
        {"x=A0x ##", "x= 0##"},     // a non-digit index names entry 0
        {"=A01 cm##", "= 5cm##"},   // the blank is consumed
        {"=A01  cm##", "= 5 cm##"}, // two blanks keep one
        {"A01 A02 ##", " 5A02 ##"}, // the character after a consumed blank is copied as it is
        {"A01  A02 ##", " 5 -3##"},
        {"A11 A12  A21 ##", " 4A12   7##"}, // "A12" follows a consumed blank; "A21 " is a reference again
        {"As1 ##", " 2.3##"},               // single precision: 7 digits
        {"A09 ##", " 0##"},                 // never filled
        {"Asxy##", " 0y##"},                // "As" inside a word is a placeholder (entry 0)
        {"a A01 b##", "a  5b##"},
    };
    expect_scans(std::begin(cases), std::end(cases), ScanMode::question);
}

TEST(ScanPlaceholders, CommandChains) {
    const Case cases[] = {
        {"A01/sA12} ##", " 2 ##"},    // 5 + -3
        {"A01/p2/v1}##", " 9##"},     // (5 * 2) - 1, no precedence
        {"A01/sA12/pA03}##", " 4##"}, // (5 + -3) * 2
        {"A01/s12/p3}##", " 51##"},   // (5 + 12) * 3
        {"A01/d2}##", " 2.5##"},
        {"A02/m} ##", " 3 ##"},  // "/m}" at the end
        {"A02/m/s2}##", " 5##"}, // |-3| + 2
        {"A02/m}x##", " 3x##"},
        {"A02/s-3}##", "-3##"},  // a literal has no sign: adds 0
        {"A01/s1.5}##", " 6##"}, // and no fraction: adds 1, the rest up to "}" is dropped
        {"A01/s}##", " 5##"},    // an empty literal is 0
        {"A01/zA03}##", " 25##"},
        {"A01/s1}A02 ##", " 6A02 ##"},        // the character after "}" is copied as it is
        {"As1/s1}##", " 3.29999995231628##"}, // single widened exactly, then added to a double
        {"As1/sAs2}##", " 3.4##"},            // single + single stays single
        {"As1/sA09}##", " 2.3##"},            // an unfilled entry has no precision of its own
        {"{dr/A01/s1}k}##", "{dr/ 6k}##"},    // no "r/" form for a chain
        {"A01/sA12 x}##", " 2##"},            // the chain ends where no command stands; dropped up to "}"
        // ... and at its "}" at the latest: a table name after it is text, and the next chain
        // there has a value of its own.
        {"A01/sA12}xA03/sA01}##", " 2x 7##"},
        {"A01/sA1}A02/sA01}##", " 5A02/s 5}##"}, // an index "}" closes the chain too
    };
    expect_scans(std::begin(cases), std::end(cases), ScanMode::question);
}

TEST(ScanPlaceholders, QuestionModeForms) {
    const Case cases[] = {
        {"{dr/A02 k}##", "{dr/3k}##"}, // no sign position inside "{dr/"
        {"{dr/A01 k}##", "{dr/5k}##"},
        {"r/A01 ##", "r/5##"}, // the rule looks only at the two characters before
        {"x^2+A11 x=0##", "x<sup>2</sup>+ 4x=0##"},
        {"x^a##", "x<sup>0</sup>##"},     // a non-digit exponent reads 0
        {"x^2^3##", "x<sup>2</sup>^3##"}, // the character after an exponent is copied as it is
        // Right after an opening bracket a value has no sign blank; a negative one keeps its sign.
        {"(A11 x-8)(A01 x+1)##", "(4x-8)(5x+1)##"},
        {"(A02 x+1)##", "(-3x+1)##"},
        {"(A01/sA12}x)##", "(2x)##"},
        {"= A01 ##", "=  5##"},
    };
    expect_scans(std::begin(cases), std::end(cases), ScanMode::question);
}

TEST(ScanPlaceholders, AnswerModeLeavesSuperscriptsAndSigns) {
    const Case cases[] = {
        {"x=A01 ;;", "x= 5;"},
        {"{dr/A02 k}##", "{dr/-3k}"},
        {"x^2##", "x^2"},
        {"&{ch}{12/A01 }{zn}{1}{dr/ } | ##", "&{ch}{12/ 5}{zn}{1}{dr/ } | "},
    };
    expect_scans(std::begin(cases), std::end(cases), ScanMode::answer);
}

TEST(ScanPlaceholders, LeavesTheLastTwoCharactersToTheCaller) {
    ProgramState s = drawn_task();
    ScanResult r = scan_placeholders_with_rest(s, cp("<h2>Задание 1</h2>x=A01 <br>"), ScanMode::question);
    EXPECT_EQ(r.text, cp("<h2>Задание 1</h2>x= 5<b"));
    EXPECT_EQ(r.rest, "r>");
    EXPECT_EQ(scan_placeholders(s, "x=A01", ScanMode::answer), "x= 5"); // a placeholder may use them
    for (const char *tiny : {"", "x", "ab"}) {
        SCOPED_TRACE(tiny);
        r = scan_placeholders_with_rest(s, tiny, ScanMode::question);
        EXPECT_EQ(r.text, "");
        EXPECT_EQ(r.rest, tiny);
    }
}

TEST(ScanPlaceholders, SetsKrokToTheLastValue) {
    ProgramState s = drawn_task();
    scan_placeholders(s, "A01/sA12} and A02 ##", ScanMode::question);
    EXPECT_EQ(s.krok, -3);
    scan_placeholders(s, "A01/sA12}##", ScanMode::question);
    EXPECT_EQ(s.krok, 2);
}

// Outside the notation: each of these ends, stays inside its text and leaves what stands
// before the faulty placeholder as it was.
TEST(ScanPlaceholders, FaultyPlaceholders) {
    const Case cases[] = {
        {"x=A01x+1##", "x= 5x+1##"},         // neither a blank nor a command: the value, then the text
        {"x=A01A02 ##", "x= 5-3##"},         // the character after it is read again, here a placeholder
        {"x=A01}+1##", "x= 5}+1##"},         // no command before "}": the "}" stays
        {"x=A01/q}##", "x= 5/q}##"},         // "/q" is no command
        {"x=A01^2##", "x= 5<sup>2</sup>##"}, // a superscript right after the placeholder
        {"x=A01 ^2##", "x= 5^2##"},          // after a consumed blank the "^" is copied as it is
        {"x=A01/s2 cm##", "x=A01/s2 cm##"},  // a chain never closed stays as written
        {"A01/sA12 and A02 ##", "A01/s-3and -3##"}, // ... and later placeholders are still filled
        {"x=A01/d0}##", "x= 0##"},                  // division by 0 gives 0
        {"x=A01/dA09}##", "x= 0##"},
        {"x=A02/zAs1}##", "x= 0##"}, // (-3)^2.3 has no real value
        {"x=A09/zA02}##", "x= 0##"}, // 0^-3
        {"x=A01", "x= 5"},           // a placeholder at the very end
        {"x=A0##", "x= 0#"},         // its index is "#", its terminator the last "#"
    };
    expect_scans(std::begin(cases), std::end(cases), ScanMode::question);
}

TEST(ScanPlaceholders, RandomTextsEndAndKeepTheTextBeforeTheFirstPlaceholder) {
    // Pieces of the notation, glued at random: fixed seed, so the run repeats exactly.
    const char *pieces[] = {"A0", "A1", "A2",   "As", "A",  "0",  "1",  "9",  "x", " ",
                            "  ", "/s", "/v",   "/p", "/d", "/z", "/m", "/",  "}", "{",
                            "^",  "r/", "{dr/", "-",  ".",  "12", "&",  " | "};
    std::mt19937 random(20240611);
    ProgramState tables = drawn_task();
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int count = static_cast<int>(random() % 14);
        for (int k = 0; k < count; ++k)
            text += pieces[random() % std::size(pieces)];
        for (ScanMode mode : {ScanMode::question, ScanMode::answer}) {
            SCOPED_TRACE("\"" + text + "\"");
            ProgramState s = tables;
            ScanResult r = scan_placeholders_with_rest(s, text, mode);
            // The scanner acts first at a table name (or a "^" in question text); everything
            // before that is copied as it stands.
            std::size_t first = text.find('A');
            if (mode == ScanMode::question)
                first = std::min(first, text.find('^'));
            std::size_t kept = std::min(first, text.size() >= 2 ? text.size() - 2 : 0);
            EXPECT_EQ(r.text.substr(0, kept), text.substr(0, kept));
            EXPECT_LE(r.rest.size(), 2u);
            EXPECT_EQ(text.substr(text.size() - r.rest.size()), r.rest);
            EXPECT_EQ(s.coef_A0, tables.coef_A0); // the tables are only read
            EXPECT_EQ(s.coef_As, tables.coef_As);
        }
    }
}

} // namespace
} // namespace varitask
