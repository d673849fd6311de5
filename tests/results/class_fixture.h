#pragma once
// A small graded class whose answers are known: two variants whose letters lead to other options,
// eight sheets, one task waiting for the teacher. Built as plain data, graded by the real grader.

#include "grading/sheet_score.h"
#include "results/results.h"

#include <string>
#include <vector>

namespace varitask::testing {

/// The layout of a variant's sheet: task 1 a choice of A-D, task 2 an open answer, task 3 two
/// answers in order (rows of A-C).
inline SheetLayout class_layout(int variant, const std::string &key1, const std::vector<std::string> &key3) {
    SheetLayout s;
    s.series = "TESTSER1";
    s.variant = variant;
    double y = 100;
    auto add = [&](int task, const std::string &option) {
        s.boxes.push_back({task, option, {100, y, 110, y + 10}});
        y += 12;
    };
    for (const char *o : {"A", "B", "C", "D"})
        add(1, o);
    add(2, "верно");
    add(2, "неверно");
    for (const char *o : {"1:A", "1:B", "1:C", "2:A", "2:B", "2:C"})
        add(3, o);
    s.key = {{1, {key1}}, {2, {"верно"}}, {3, key3}};
    return s;
}

inline std::vector<SeriesStore::Task> class_tasks(int variant) {
    SeriesStore::Task t1, t2, t3;
    t1.number = 1;
    t2.number = 2;
    t3.number = 3;
    t1.options = {"-3", "2", "нет решения", "5"};
    t3.options = {"4", "1", "-2"};
    if (variant == 1) {
        t1.option_rules = {"a", "пр", "нет решения", "a"};
        t1.keyed = {1};
        t1.key = "B";
        t3.option_rules = {"пр", "пр2", "a"};
        t3.keyed = {0, 1};
        t3.key = "AB";
    } else {
        t1.option_rules = {"пр", "a", "a", "нет решения"};
        t1.keyed = {0};
        t1.key = "A";
        t3.option_rules = {"a", "пр", "пр2"};
        t3.keyed = {1, 2};
        t3.key = "BC";
    }
    t1.answer = "x = 2";
    t2.option_mode = OptionMode::none;
    t2.key = "7";
    t2.answer = "7";
    t3.keyed_in_order = true;
    t3.answer = "4; 1";
    return {t1, t2, t3};
}

/// One sheet: what its pupil ticked ("" nothing, "?" an unclear box for task 1).
struct FilledClassSheet {
    int variant, pupil;
    std::string task1, task2;
    std::vector<std::string> task3;
};

inline GradedSheet graded_class_sheet(const FilledClassSheet &f, int index) {
    const SheetLayout layout =
        f.variant == 1 ? class_layout(1, "B", {"1:A", "2:B"}) : class_layout(2, "A", {"1:B", "2:C"});
    StoredSheet s;
    s.reading.file = "scan" + std::to_string(10 + index) + ".png";
    s.reading.variant = f.variant;
    for (const SheetBox &b : layout.boxes) {
        std::string state = "blank";
        if (b.task == 1 && f.task1 == "?" && b.option == "A")
            state = "flagged";
        if ((b.task == 1 && b.option == f.task1) || (b.task == 2 && b.option == f.task2))
            state = "ticked";
        for (const std::string &o : f.task3)
            if (b.task == 3 && b.option == o)
                state = "ticked";
        s.reading.boxes.push_back({std::to_string(b.task), b.option, state == "ticked" ? 0.8 : 0.0, state});
    }
    s.layout = layout;
    s.corrections = {{"pupil", std::to_string(f.pupil)}};
    s.grade = grade_sheet(s.reading, s.layout, s.corrections);
    return {s, class_tasks(f.variant)};
}

/// The class. Totals: 2, 2, 2, 1, 1, 1, 1, 2 (sheet 5's task 1 waits for the teacher).
inline std::vector<GradedSheet> graded_class() {
    const std::vector<FilledClassSheet> filled = {
        {1, 1, "B", "неверно", {"1:A", "2:B"}}, // right, wrong, right
        {2, 2, "A", "неверно", {"1:B", "2:C"}}, // right, wrong, right
        {1, 3, "C", "верно", {"1:A", "2:B"}},   // "нет решения", right, right
        {2, 4, "B", "неверно", {"1:B", "2:C"}}, // a drawn distractor, wrong, right
        {1, 5, "?", "верно", {"1:B", "2:B"}},   // waits, right, row 1 the second answer
        {2, 6, "D", "верно", {"1:C", "2:B"}},   // "нет решения", right, the two answers swapped
        {1, 7, "", "неверно", {"1:A", "2:B"}},  // blank, wrong, right
        {2, 8, "A", "верно", {}},               // right, right, blank
    };
    std::vector<GradedSheet> sheets;
    for (std::size_t i = 0; i < filled.size(); ++i)
        sheets.push_back(graded_class_sheet(filled[i], static_cast<int>(i)));
    return sheets;
}

} // namespace varitask::testing
