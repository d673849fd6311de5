// What the window's controls ask of a press.
#include "window/window_press.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

// Without a series a press makes one variant. With Check4 ticked it makes those still missing,
// Text5 minus Text3: 6 − 4 = 2. At 6 − 6 = 0 it still makes one, and an empty Text5 also gives
// one. A whole series ignores Text3 and takes 6 from Text5.
TEST(WindowPressRequest, TheControlsSayHowManyVariants) {
    struct Case {
        const char *name;
        bool series_ticked;
        const char *text5, *text3;
        bool whole_series;
        int count;
    } cases[] = {
        {"one press, no series", false, "6", "4", false, 1},
        {"Command3 continues the series to Text5", true, "6", "4", false, 2},
        {"Text3 at Text5: one more variant", true, "6", "6", false, 1},
        {"an export holds the whole series asked for", true, "6", "4", true, 6},
        {"an export without a series: one variant", false, "6", "4", true, 1},
        {"no number in Text5", true, "", "0", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowState s;
        s.form.Check4.ticked = c.series_ticked;
        s.form.Text5.caption = c.text5;
        s.form.Text3.caption = c.text3;
        // Different numbers, so that swapping the first variant with the picture base would show.
        s.engine.nom_file = 5;
        s.engine.n_pic = 7;
        s.form.Check5.ticked = true;
        PressRequest r = window_press_request(s, c.whole_series);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.first, 5);
        EXPECT_EQ(r.picture_base, 7);
        EXPECT_TRUE(r.no_options);
        EXPECT_FALSE(r.answers_apart);
    }
}

} // namespace
} // namespace varitask
