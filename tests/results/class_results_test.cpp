// The class's figures against a small class whose answers are worked out by hand.
#include "class_fixture.h"

#include "core/refused.h"
#include "results/results.h"

#include <gtest/gtest.h>

namespace varitask::testing {
namespace {

TEST(ClassResults, ItemFiguresAreThoseWorkedOutByHand) {
    const ClassResults r = class_results(graded_class(), MarkScale{}, {});
    ASSERT_EQ(r.items.size(), 3u);
    // Eight sheets: the top and bottom groups are two each. Ranked by total, earlier sheet first
    // among equals: top sheets 1 and 2, bottom sheets 7 and 6.
    EXPECT_EQ(group_size(8), 2);
    const struct {
        int task, sheets, right, unsure, blank;
        double discrimination;
    } expected[] = {
        // Task 1: sheet 5 waits and counts apart; 3 of 7 right; top 2/2, bottom 0/2.
        {1, 7, 3, 1, 1, 1.0},
        // Task 2: the weak did better: top 0/2, bottom (7 wrong, 6 right) 1/2.
        {2, 8, 4, 0, 0, -0.5},
        // Task 3: top 2/2, bottom (7 right, 6 wrong) 1/2.
        {3, 8, 5, 0, 1, 0.5},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("task " + std::to_string(expected[i].task));
        const ItemResult &item = r.items[i];
        EXPECT_EQ(item.task, expected[i].task);
        EXPECT_EQ(item.sheets, expected[i].sheets);
        EXPECT_EQ(item.right, expected[i].right);
        EXPECT_EQ(item.unsure, expected[i].unsure);
        EXPECT_EQ(item.blank, expected[i].blank);
        ASSERT_TRUE(item.discrimination.has_value());
        EXPECT_DOUBLE_EQ(*item.discrimination, expected[i].discrimination);
    }
    EXPECT_TRUE(r.items[1].open);
}

TEST(ClassResults, ItemsCsvCountsTheOptionBehindEachLetter) {
    // Variant 1 keys task 1 with B, variant 2 with A: both are the option "#пр". The option "нет
    // решения" is C on variant 1 and D on variant 2; the drawn "#a" options count together.
    const std::string csv = items_csv(class_results(graded_class(), MarkScale{}, {}));
    EXPECT_EQ(csv, "task,sheets,right,right_share,unsure,blank_share,discrimination,choices\n"
                   "1,7,3,0.429,1,0.143,1.000,#пр:3|#нет решения:2|#a:1\n"
                   "2,8,4,0.500,0,0.000,-0.500,верно:4|неверно:4\n"
                   "3,8,5,0.625,0,0.125,0.500,1:#пр:5|1:#пр2:2|2:#пр2:6|2:#пр:1\n");
}

TEST(ClassResults, PupilsScoresMarksAndWrongTasksWithTheirKeys) {
    const std::map<int, ClassPupil> names = {{1, {"Иванов Пётр", "S-101"}}, {2, {"Петрова Анна", ""}}};
    const ClassResults r = class_results(graded_class(), parse_marks("3:40,4:60,5:90"), names);
    ASSERT_EQ(r.pupils.size(), 8u);
    EXPECT_EQ(r.pupils[0].name, "Иванов Пётр");
    EXPECT_EQ(r.pupils[2].name, "");
    // Pupils 3..8 are graded and not on the list: named once each, in order.
    EXPECT_EQ(r.unnamed, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    // 2 of 3 is 66.7 %: a 4; 1 of 3 is 33.3 %: a 2.
    EXPECT_EQ(r.pupils[0].mark, 4);
    EXPECT_EQ(r.pupils[3].mark, 2);
    EXPECT_EQ(r.marks, (std::array<int, 4>{4, 0, 4, 0}));
    EXPECT_DOUBLE_EQ(r.mean, 12.0 / 8);
    EXPECT_DOUBLE_EQ(r.median, 1.5);
    EXPECT_EQ(r.waiting_sheets, 1);
    // Sheet 5 waits on task 1 and is wrong in task 3 only: waiting is never wrong.
    EXPECT_EQ(r.pupils[4].waiting, std::vector<int>{1});
    ASSERT_EQ(r.pupils[4].wrong.size(), 1u);
    EXPECT_EQ(r.pupils[4].wrong[0].task, 3);
    EXPECT_EQ(r.pupils[4].wrong[0].key, "AB");
    EXPECT_EQ(r.pupils[4].wrong[0].answer, "4; 1");

    EXPECT_EQ(pupils_csv(r).substr(0, pupils_csv(r).find('\n', 60)),
              "number,name,score,max,percent,mark\n1,Иванов Пётр,2,3,66.7,4");
    std::vector<std::string> left_out;
    EXPECT_EQ(moodle_grades_csv(r, names, left_out), "idnumber,grade\nS-101,2\n");
    EXPECT_EQ(left_out, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8"}));
}

TEST(ClassResults, ACorrectionDecidesAWaitingTaskAndItsChoice) {
    std::vector<GradedSheet> sheets = graded_class();
    StoredSheet &s = sheets[4].sheet; // variant 1, task 1 unclear
    s.corrections["1"] = "C";
    s.grade = grade_sheet(s.reading, s.layout, s.corrections);
    const ClassResults r = class_results(sheets, MarkScale{}, {});
    EXPECT_EQ(r.items[0].unsure, 0);
    EXPECT_EQ(r.items[0].sheets, 8);
    EXPECT_EQ(r.items[0].choices[1].label, "#нет решения");
    EXPECT_EQ(r.items[0].choices[1].count, 3);
}

TEST(ClassResults, ASingleSheetHasNoDiscriminationAndAStoreWithoutOptionLinesFallsBackToTexts) {
    std::vector<GradedSheet> one = {graded_class()[2]};
    for (SeriesStore::Task &t : one[0].tasks)
        t.option_rules.clear();
    const ClassResults r = class_results(one, MarkScale{}, {});
    EXPECT_FALSE(r.items[0].discrimination.has_value());
    // Sheet 3 ticked C, the option "нет решения"; the key B is named by its mark.
    EXPECT_EQ(items_csv(r).substr(items_csv(r).find("\n1,")), "\n1,1,0,0.000,0,0.000,,#пр:0|нет решения:1\n"
                                                              "2,1,1,1.000,0,0.000,,верно:1\n"
                                                              "3,1,1,1.000,0,0.000,,1:#пр:1|2:#пр2:1\n");
}

} // namespace
} // namespace varitask::testing
