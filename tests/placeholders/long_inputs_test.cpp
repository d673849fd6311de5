// Question texts, answer options and templates of 100 KB: each is filled in full or refused
// with the message of the rule it breaks. (How long they take is measured in
// bench/bench_long_inputs.)
#include "../long_inputs.h"
#include "core/drawing.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "core/services.h"
#include "placeholders/fraction_reduction.h"
#include "placeholders/otv_drob.h"
#include "placeholders/scan_placeholders.h"
#include "placeholders/x_text.h"
#include "placeholders/zalepa.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

using ::testing::HasSubstr;

using testing::times;

/// `unit` repeated to about 100 KB, and how many times it stands there.
struct Repeated {
    std::string text;
    std::size_t count = 0;
};
Repeated repeated(const std::string &unit) {
    std::size_t count = testing::long_count(unit);
    return {times(unit, count), count};
}

ProgramState tables_state() {
    ProgramState s;
    s.coef_A0[1] = 3;
    s.coef_A0[2] = -2;
    s.coef_A1[1] = 0.5;
    return s;
}

TEST(LongInputs, ScannerFillsEveryPlaceholder) {
    struct Case {
        const char *unit, *filled;
        ScanMode mode;
    } cases[] = {
        {"A01x", " 3x", ScanMode::question},          // the value, the terminator read as text
        {"A01 +", " 3+", ScanMode::answer},           // a simple reference consumes its blank
        {"A01/sA02 ", "A01/s-2", ScanMode::question}, // a chain never closed stays as written
        {"^2 A11 x", "<sup>2</sup>  .5x", ScanMode::question},
        {"xA01/m/s2}", "x 5", ScanMode::answer}, // each chain ends at its own "}"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        ProgramState s = tables_state();
        Repeated r = repeated(c.unit);
        ScanResult scanned = scan_placeholders_with_rest(s, r.text + "<br>", c.mode);
        EXPECT_EQ(scanned.text, times(c.filled, r.count) + "<b");
        EXPECT_EQ(scanned.rest, "r>");
    }
    // Chains closed at the very end: the first one reaches the "}" and takes the whole text.
    ProgramState s = tables_state();
    Repeated r = repeated("A01/sA02");
    EXPECT_EQ(scan_placeholders(s, r.text + "}<br>", ScanMode::answer), " 1<b");
}

TEST(LongInputs, ZalepaReplacesEveryLetterAndPlaceholder) {
    // a is always 3, b always -5
    const std::string line = "a=0;as=3;b=0;bs=-5;c=0;cs=1;d=0;ds=-2;e=0;es=1;f=0;fs=1;g=0;gs=1;";
    struct Case {
        const char *unit, *result;
    } cases[] = {
        {"+ax", "+3x"},
        {"+bx^2", "-5x^2"},
        {"+a-A01", "+3-3"}, // A01: the first constant drawn
        {"+a+A01/sA01}", "+3+6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        ProgramState s = tables_state();
        Repeated r = repeated(c.unit);
        std::string a = r.text + "=0";
        RandomStream draws(1);
        zalepa(s, draws, a, line);
        EXPECT_EQ(a, times(c.result, r.count) + "=0");
    }
}

TEST(LongInputs, FractionModeReducesEveryFraction) {
    Repeated zeros = repeated("{ch}{12/0}{zn}{12/5}{dr/+}{ch}{12/6x}{zn}{12/4}{dr/+}");
    EXPECT_EQ(reduce_fractions(zeros.text), times("{ch}{12/ 3x}{zn}{12/ 2}{dr/+}", zeros.count));
    Repeated plain = repeated("{ch}{12/4}{zn}{12/2}{dr/-}");
    EXPECT_EQ(reduce_fractions(plain.text), times("{ch}{12/ 2}{zn}{1}{dr/-}", plain.count));
    // Only zeros: every fraction goes, the last leaves " | ".
    EXPECT_EQ(reduce_fractions(repeated("{ch}{12/ 0}{zn}{12/7}{dr/+}").text), " | ");
}

class LongAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        s.display_mode = "o";
        s.param_line = "a=0;as=3;b=0;bs=-5;c=0;cs=1;d=0;ds=-2;e=0;es=1;f=0;fs=1;g=0;gs=1;";
    }
    ProgramState s = tables_state();
    RandomStream draws{1};
    RecordingCanvas canvas{"/work"};
    Services services{&canvas, "/work"};
};

TEST_F(LongAnswers, AnOptionFullOfEntitiesStaysAsItIs) {
    Repeated r = repeated("x&nbsp;");
    std::string option = r.text + "  ";
    EXPECT_EQ(otv_drob(s, services, draws, option, 0), r.text + " ");
}

TEST_F(LongAnswers, EveryFormulaSegmentBecomesAPicture) {
    Repeated r = repeated("x = &{ch}{12/a}{zn}{1}{dr/ } | ;");
    std::string option = r.text + "  ";
    std::string shown = otv_drob(s, services, draws, option, 0);
    EXPECT_EQ(shown, times("x = <img src='www_2.bmp' align='absmiddle'> ;", r.count) + " ");
    EXPECT_EQ(s.n_pic, static_cast<double>(r.count));
}

TEST_F(LongAnswers, AQuestionWithALongFormulaIsRefusedAsItsFormulaIs) {
    s.question_text = "&{ch}{12/" + repeated("x").text + "{zn}{1}{dr/ } | <br>";
    EXPECT_THAT([&] { x_text(s, services, draws, 0); },
                ::testing::ThrowsMessage<Refused>(HasSubstr("without \"}\"")));
}

} // namespace
} // namespace varitask
