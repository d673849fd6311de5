// The school mark at every edge of the scale, and the scales refused.
#include "core/refused.h"
#include "results/marks.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(Marks, AtOrAboveEachThresholdAndTwoBelowTheLowest) {
    const MarkScale scale = parse_marks("3:50,4:70,5:85");
    EXPECT_EQ(scale, MarkScale{}) << "the default scale";
    const struct {
        int score, max, mark;
    } cases[] = {
        {0, 20, 2},   {9, 20, 2},    {10, 20, 3}, // 45 %, exactly 50 %
        {13, 20, 3},  {14, 20, 4},                // 65 %, exactly 70 %
        {16, 20, 4},  {17, 20, 5},                // 80 %, exactly 85 %
        {20, 20, 5},  {0, 0, 2},                  // a sheet of no task is no 5
        {99, 200, 2}, {101, 200, 3},              // 49.5 % and 50.5 %
        {84, 100, 4}, {85, 100, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " of " + std::to_string(c.max));
        EXPECT_EQ(mark_of(scale, c.score, c.max), c.mark);
    }
    // A threshold that is no whole percent: 1 of 3 is 33.33 %, and 33.3 is reached.
    EXPECT_EQ(mark_of(parse_marks("3:33.3,4:66.6,5:100"), 1, 3), 3);
    EXPECT_EQ(mark_of(parse_marks("3:33.4,4:66.6,5:100"), 1, 3), 2);
    EXPECT_EQ(mark_of(parse_marks("5:100,4:66.6,3:33.3"), 3, 3), 5) << "written in any order";
}

TEST(Marks, AScaleOutOfOrderOrOutside0To100IsRefusedNamingTheText) {
    const struct {
        const char *text, *why;
    } cases[] = {
        {"3:50,4:40,5:85", "out of order"},         {"3:50,4:70,5:70", "out of order"},
        {"3:50,4:70,5:120", "outside 0-100"},       {"3:-5,4:70,5:85", "outside 0-100"},
        {"3:50,4:70", "the mark 5 has no percent"}, {"3:50,4:70,5:85,6:95", "not \"6\""},
        {"3:50,3:60,5:85", "given twice"},          {"3:fifty,4:70,5:85", "\"fifty\" is not a percent"},
        {"3=50,4:70,5:85", "is not MARK:PERCENT"},  {"", "has no percent"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_marks(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const Refused &e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string("\"") + c.text + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
        }
    }
}

TEST(Marks, TheScaleReadsBackAsItWasGiven) {
    for (const char *text : {"3:50,4:70,5:85", "3:33.3,4:66.6,5:90"})
        EXPECT_EQ(marks_text(parse_marks(text)), text);
}

} // namespace
} // namespace varitask
