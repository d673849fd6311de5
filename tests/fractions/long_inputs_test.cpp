// Formulas of 100 KB: each is drawn, with what it holds laid out in full, or refused with the
// message of the rule it breaks. (How long they take is measured in bench/bench_long_inputs.)
#include "../long_inputs.h"
#include "core/drawing.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "core/services.h"
#include "fractions/dr_ur.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

using ::testing::HasSubstr;

using testing::long_text;
using testing::repeated;

// a is always 3, b always -5
constexpr const char *fixed_ab = "a=0;as=3;b=0;bs=-5;c=1;cs=1;d=1;ds=-2;e=1;es=1;f=1;fs=1;g=1;gs=1;";

// The canvas and the services get the same directory, and printed() looks pictures up by names
// relative to it. Tests that leave kl_pic alone draw the preview picture; the others set kl_pic
// and n_pic to 1 first.
class LongFormulas : public ::testing::Test {
protected:
    /// The texts printed on the picture, in order.
    std::vector<std::string> printed() const {
        std::vector<std::string> texts;
        const PictureFile *picture = canvas.find("www_2.bmp");
        // The preview is looked up first, so after a test has drawn one, a later document picture
        // isn't the one read. With neither picture the list is empty, which is why a caller checks
        // that before it takes texts[0].
        if (picture == nullptr)
            picture = canvas.find("ImageF/www 1.bmp");
        if (picture != nullptr)
            for (const DrawOp &op : picture->drawing.ops)
                if (op.kind == DrawOp::Kind::print)
                    texts.push_back(op.text);
        return texts;
    }

    ProgramState s;
    RandomStream draws{5};
    RecordingCanvas canvas{"/work"};
    Services services{&canvas, "/work"};
};

TEST_F(LongFormulas, ALongNumeratorIsDrawnWhole) {
    std::string numerator = repeated("x+a");
    dr_ur(s, services, draws, "{ch}{12/" + numerator + "}{zn}{12/x+b}{dr/=}{ch}{12/1}{zn}{1}{dr/ }",
          fixed_ab);
    std::vector<std::string> texts = printed();
    ASSERT_FALSE(texts.empty());
    std::string expected;
    // Each "x+a" is 3 characters, and with a = 3 it is printed as "x+ 3", because a positive
    // number is written with a blank before it.
    for (std::size_t k = 0; k < numerator.size() / 3; ++k)
        expected += "x+ 3";
    EXPECT_EQ(texts[0], expected);
}

TEST_F(LongFormulas, ManyElementsAreDrawnOrRefusedInDocumentMode) {
    std::string formula = repeated("{ch}{12/1}{zn}{12/x}{dr/+}");
    dr_ur(s, services, draws, formula, fixed_ab);
    EXPECT_EQ(printed().size(), 3 * (formula.size() / 26)); // numerator, denominator, sign
    // The same formula now goes through document mode, where the limit of ten elements applies.
    // The message must give the real count, one element for every 26 characters.
    s.kl_pic = 1;
    s.n_pic = 1;
    EXPECT_THAT([&] { dr_ur(s, services, draws, formula, fixed_ab); },
                ::testing::ThrowsMessage<Refused>(HasSubstr("it has " + std::to_string(formula.size() / 26) +
                                                            " elements; a task formula holds at most 10")));
}

TEST_F(LongFormulas, ANumeratorOfBracesKeepsThemInTheFactorTable) {
    s.kl_pic = 1;
    s.n_pic = 1;
    std::string braces(long_text, '{');
    dr_ur(s, services, draws, "{ch}{12/" + braces + "}{zn}{12/x + b}{dr/=}", fixed_ab);
    EXPECT_EQ(s.factor_table[1][1], braces);
    // With b = -5 the text "x + b" turns into "x - 5", and the table keeps it without blanks. It
    // vanishes at 5, recorded as " 5".
    EXPECT_EQ(s.factor_table[1][2], "x-5");
    EXPECT_EQ(s.factor_table[1][0], " 5");
}

TEST_F(LongFormulas, BrokenMarkupIsRefused) {
    struct Case {
        std::string formula;
        const char *why;
    } cases[] = {
        {"{ch}{12/1}{zn}" + repeated("{12/x") + "{dr/=}", "a segment without \"}\""},
        {repeated("{ch}{12/1}{zn}{12/1}"), "has no \"{dr/\" of its own"},
        {"{ch}{" + repeated("1") + "/x}{zn}{1}{dr/=}", "which is neither \"s\" nor a number of points"},
        {"{ch}" + repeated("{s/x}") + "{zn}{1}{dr/=}", "no size stands before it"},
    };
    for (const Case &c : cases) {
        // Only the start of the formula goes into the trace, so a failure doesn't print 100 KB.
        SCOPED_TRACE(c.formula.substr(0, 24));
        EXPECT_THAT([&] { dr_ur(s, services, draws, c.formula, fixed_ab); },
                    ::testing::ThrowsMessage<Refused>(HasSubstr(c.why)));
    }
}

} // namespace
} // namespace varitask
