// A finished text of 100 KB through tochka: every decimal point becomes a comma. (How long it
// takes is measured in bench/bench_long_inputs.)
#include "../long_inputs.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <random>

namespace varitask {
namespace {

using testing::times;

TEST(LongInputs, TochkaTurnsEveryPoint) {
    const std::size_t count = testing::long_text / 8;
    struct Case {
        const char *unit, *turned;
    } cases[] = {
        {" .5 1.25", " 0,5 1,25"},          // a point after a blank gains its zero
        {"-.5..7 ", "-0,5,7 "},             // "..": one comma
        {"a. b.<www.bmp", "a. b.<www.bmp"}, // before a blank, a "<" or "bmp" it stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(tochka(times(c.unit, count)), times(c.turned, count));
    }
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

/// tochka as it was before it wrote its result in one pass: every replacement in place.
std::string tochka_in_place(std::string text) {
    std::size_t i = 0;
    for (;;) {
        std::size_t p = text.find('.', i);
        if (p == std::string::npos)
            return text;
        i = p + 1;
        bool has_after = p + 1 < text.size();
        char after = has_after ? text[p + 1] : '\0';
        if ((has_after && (after == ' ' || after == '<')) || text.compare(p + 1, 3, "bmp") == 0)
            continue;
        if (p == 0 || text[p - 1] == ' ' || text[p - 1] == '-')
            text.replace(p, 1, "0,");
        else if (after == '.')
            text.replace(p, 2, ",");
        else
            text[p] = ',';
    }
}

TEST(Tochka, OnePassWritesWhatTheReplacementsInPlaceWrote) {
    std::mt19937 draw(7);
    const std::string alphabet = "..... -<bmp1a";
    for (int n = 0; n < 20000; ++n) {
        std::string text(draw() % 12, ' ');
        for (char &ch : text)
            ch = alphabet[draw() % alphabet.size()];
        ASSERT_EQ(tochka(text), tochka_in_place(text)) << '"' << text << '"';
    }
}

} // namespace
} // namespace varitask
