// A finished text of 100 KB through tochka: every decimal point becomes a comma. (How long it
// takes is measured in bench/bench_long_inputs.)
#include "../long_inputs.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using testing::times;

TEST(LongInputs, TochkaTurnsEveryPoint) {
    const std::size_t count = testing::long_text / 8;
    struct Case {
        const char *unit, *turned;
    } cases[] = {
        {" .5 1.25", " 0,5 1,25"},   // a point after a blank gains its zero
        {"-.5..7 ", "-0,5,7 "},      // "..": one comma
        {"a. b.<www.bmp", "a. b.<www.bmp"}, // before a blank, a "<" or "bmp" it stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(tochka(times(c.unit, count)), times(c.turned, count));
    }
}

} // namespace
} // namespace varitask
