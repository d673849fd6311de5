// The report and the slips of the class worked out by hand, read back with poppler.
#include "class_fixture.h"
#include "pdf_reader.h"

#include "platform/gui_app.h"
#include "results/charts.h"
#include "results/documents.h"

#include <gtest/gtest.h>

namespace varitask::testing {
namespace {

TEST(Report, ClassTasksAndPupilsPagesWithVectorCharts) {
    ensure_gui_application();
    std::map<int, ClassPupil> names = {{1, {"Иванов Пётр", ""}}};
    const std::string bytes = report_pdf(class_results(graded_class(), MarkScale{}, names, "TESTSER1"));
    // The charts are drawn, not pictures of them: the PDF holds no image.
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos);
    Pdf pdf(bytes);
    ASSERT_EQ(pdf.pages(), 3);
    const std::string first = pdf.text(0);
    EXPECT_NE(first.find("Итоги серии TESTSER1"), std::string::npos) << first;
    EXPECT_NE(first.find("Проверено листков: 8 (ждут решения учителя: 1)"), std::string::npos) << first;
    EXPECT_NE(first.find("Средний балл: 1.5 из 3, медиана 1.5"), std::string::npos) << first;
    // The histogram: scores 1 (four sheets, a 2) and 2 (four, a 3) as bars of the marks' colours.
    EXPECT_GT(pdf.pixels_of(0, mark_colour(2), 150, 460), 400);
    EXPECT_GT(pdf.pixels_of(0, mark_colour(3), 150, 460), 400);

    const std::string tasks = pdf.text(1);
    // Hardest first: task 1 (43 %), 2 (50 %), 3 (63 %); task 2, which the weak do better, is marked.
    const std::size_t t1 = tasks.find("задание 1"), t2 = tasks.find("задание 2"),
                      t3 = tasks.find("задание 3");
    ASSERT_NE(t1, std::string::npos) << tasks;
    ASSERT_NE(t2, std::string::npos) << tasks;
    ASSERT_NE(t3, std::string::npos) << tasks;
    EXPECT_LT(t1, t2);
    EXPECT_LT(t2, t3);
    EXPECT_NE(tasks.find("50 % !!"), std::string::npos) << tasks;
    EXPECT_NE(tasks.find("-0.50"), std::string::npos) << tasks;
    EXPECT_NE(tasks.find("#нет решения — 29 %"), std::string::npos) << "2 of the 7 that decide task 1\n"
                                                                    << tasks;
    // The bars: no task is below 40 % (3 of 7 is 43 %), all in the usual colour.
    EXPECT_GT(pdf.pixels_of(1, QColor(70, 120, 190), 40, 300), 300);

    const std::string pupils = pdf.text(2);
    EXPECT_NE(pupils.find("Иванов Пётр"), std::string::npos) << pupils;
    EXPECT_NE(pupils.find("3 (1)"), std::string::npos) << "sheet 5: wrong 3, task 1 waits\n" << pupils;
}

TEST(Slips, APageASheetWithItsScoreMarkAndTheKeysOfItsWrongTasks) {
    ensure_gui_application();
    const std::vector<GradedSheet> sheets = graded_class();
    const ClassResults r = class_results(sheets, MarkScale{}, {{4, {"Сидоров Иван", ""}}}, "TESTSER1");
    std::vector<std::string> notes;
    // No store holds the fixture's scans: each slip shows the sheet's boxes as read, and says so.
    const std::string bytes = slips_pdf(nullptr, sheets, r, notes);
    Pdf pdf(bytes);
    ASSERT_EQ(pdf.pages(), 8);
    const std::string fourth = pdf.text(3);
    EXPECT_NE(fourth.find("№ 4 Сидоров Иван · вариант 2"), std::string::npos) << fourth;
    EXPECT_NE(fourth.find("Баллы: 1 из 3 (33.3 %) · оценка 2"), std::string::npos) << fourth;
    // Sheet 4 got tasks 1 and 2 wrong: their keys as the documents show them.
    EXPECT_NE(fourth.find("задание 1: A"), std::string::npos) << fourth;
    EXPECT_NE(fourth.find("(x = 2)"), std::string::npos) << fourth;
    EXPECT_NE(fourth.find("задание 2: 7"), std::string::npos) << fourth;
    EXPECT_EQ(fourth.find("задание 3:"), std::string::npos) << fourth;
    const std::string fifth = pdf.text(4);
    EXPECT_NE(fifth.find("Ещё не проверены учителем: 1"), std::string::npos) << fifth;
    EXPECT_EQ(fifth.find("задание 1:"), std::string::npos) << "waiting is not wrong\n" << fifth;
    EXPECT_EQ(notes.size(), 8u);
    // The ticked boxes circled: wrong ones red.
    EXPECT_GT(pdf.pixels_of(3, QColor(210, 0, 0), 0, 842), 20);
}

} // namespace
} // namespace varitask::testing
