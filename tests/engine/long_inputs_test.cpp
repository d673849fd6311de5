// Templates and parameter lines of 100 KB, a teacher's paste gone wrong: each is read to its
// result or refused with the message of the rule it breaks. (How long they take is measured in
// bench/bench_long_inputs.)
#include "../long_inputs.h"
#include "engine_fixture.h"

#include "core/refused.h"
#include "engine/inequality.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using testing::long_text;
using testing::repeated;

TEST(LongInputs, ParameterLineWithLongFields) {
    // Blanks and leading zeros of a field are skipped however many there are.
    std::string line = "a=" + std::string(long_text, ' ') + "7;as=" + std::string(long_text, '0') +
                       "2;b=1;bs=1;c=1;cs=1;d=1;ds=1;e=1;es=1;f=1;fs=1;g=1;gs=1;";
    LetterRanges ranges = read_param_line(line);
    EXPECT_EQ(ranges.width[0], 7);
    EXPECT_EQ(ranges.start[0], 2);
    // A long text in place of a key is refused, quoting the line.
    EXPECT_THAT([&] { read_param_line(repeated("a=1")); },
                ::testing::ThrowsMessage<Refused>(HasSubstr("has no \";\" ending its \"a=\" field")));
}

class LongTemplates : public ::testing::Test {
protected:
    void SetUp() override { s.display_mode = "n"; }
    ProgramState s;
    RandomStream draws{3};
    const std::string line = testing::values_line(2, -3, 5, 1, 1, 1, 1);
};

TEST_F(LongTemplates, ALongNumberIsOneTerm) {
    std::string number = std::string(long_text, '0') + "5";
    std::string text = kv_ur(s, draws, "ax=" + number, line);
    EXPECT_EQ(s.kof1, 2);
    EXPECT_EQ(s.kof0, -5);
    EXPECT_THAT(text, StartsWith("  2<b>x</b>=" + std::string(1000, '0')));
    EXPECT_THAT(text, EndsWith("005  "));
}

TEST_F(LongTemplates, ManyTermsAreRefusedAtTheTable) {
    struct Case {
        std::string tpl;
        const char *why;
    } cases[] = {
        {repeated("+A01x") + "=0", "more than 10 x terms on the left side of \"=\""},
        {"x=" + repeated("+3"), "more than 10 constant terms on the right side of \"=\""},
        {repeated("+ax") + "=0", "more than 10 x terms on the left side of \"=\""},
        {repeated("+a") + "=0", "more than 10 constant terms on the left side of \"=\""},
        {repeated("+2x^2") + "=0", "more than 10 x^2 terms on the left side of \"=\""},
        {repeated("+2(x+1)") + "=0", "more than 10"},
        {repeated("x") + "=0", "more than 10 x terms on the left side of \"=\""},
        {repeated("1"), "no \"=\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tpl.substr(0, 12));
        EXPECT_THAT([&] { kv_ur(s, draws, c.tpl, line); },
                    ::testing::ThrowsMessage<Refused>(HasSubstr(c.why)));
    }
}

TEST_F(LongTemplates, PlaceholderTermsAfterALongNumberRun) {
    // "x=A1x1x1x...": every x on the right walks back to the "A" of its term, which is no table
    // reference: none of them is recorded.
    std::string tpl = "x=A" + repeated("1x");
    kv_ur(s, draws, tpl, line);
    EXPECT_EQ(s.kof2, 0);
    EXPECT_EQ(s.kof1, 1);
    EXPECT_EQ(s.kof0, 0);
}

TEST_F(LongTemplates, InequalityWithALongSide) {
    std::string text = inequality(s, draws, "ax<" + std::string(long_text, '0') + "7", line);
    EXPECT_EQ(s.kof1, 2);
    EXPECT_EQ(s.kof0, -7);
    EXPECT_THAT(text, HasSubstr("<b>x</b><"));
}

} // namespace
} // namespace varitask
