// The factor texts after a size opener is looked for only over the characters a size may hold
// are exactly what they were: compared with the reference model (the texts as they were made
// before) on many random texts made of the pieces the rules look for.
#include "reference_models.h"

#include "fractions/factor_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace varitask {
namespace {

TEST(UnchangedOutputs, FactorTexts) {
    const std::vector<std::string> pieces = {"{",  "}",      "/",     "12",   "10.5",   "1E1", "s", " ",
                                             "\t", "sq/",    "{s/",   "{12/", "(",      ")",   "x", "+",
                                             "-",  "2",      "D",     "E",    ".",      "{1",  "0", "a",
                                             "+-", "{ 12 /", "{1e1/", "{-3/", "{2000/", "/x"};
    std::mt19937 random(13);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        int count = static_cast<int>(random() % 16);
        for (int k = 0; k < count; ++k)
            text += pieces[random() % pieces.size()];
        SCOPED_TRACE("\"" + text + "\"");
        for (bool denominator : {false, true}) {
            std::string kind = random() % 2 ? "1" : "", model_kind = kind;
            ASSERT_EQ(plain_text(text, kind, denominator),
                      reference::plain_text(text, model_kind, denominator));
            ASSERT_EQ(kind, model_kind);
        }
    }
}

} // namespace
} // namespace varitask
