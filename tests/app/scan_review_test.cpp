// The scan review: its rules as plain functions (what a click corrects, how a box is drawn), and
// the dialog through the window's menu on scans the scan maker filled in.
#include "../grading/scan_maker.h"
#include "../grading/series_fixture.h"
#include "app/results_dialog.h"
#include "app/scan_review_dialog.h"
#include "grading/grade_reports.h"
#include "results/charts.h"
#include "results/marks.h"
#include "window/scan_review.h"
#include "window_fixture.h"

#include <opencv2/imgproc.hpp>

#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QThread>

#include <atomic>
#include <set>

namespace varitask::app {
namespace {

using testing::SeriesFixture;

/// The first task of the sheet whose key has the shape asked for.
int task_where(const SheetLayout &s, const std::function<bool(const std::vector<std::string> &)> &shape) {
    for (const auto &[task, key] : s.key)
        if (shape(key))
            return task;
    // Zero stands for "no such task". Callers test the result for truth before they build box
    // names from it.
    return 0;
}
// One accepted option of one letter, such as {"B"}.
bool single(const std::vector<std::string> &k) {
    return k.size() == 1 && k[0].size() == 1;
}
// Two rows, each option carrying its row in front of the letter, such as {"1:A", "2:B"}; that
// prefix is why the length must exceed 2.
bool ordered(const std::vector<std::string> &k) {
    return k.size() == 2 && k[0].size() > 2;
}
// An open task has no letters to compare. Its key is the verdict "верно", which a person ticks
// after reading the answer.
bool open_answer(const std::vector<std::string> &k) {
    return k.size() == 1 && k[0] == "верно";
}

/// A stored sheet whose readings tick exactly the boxes named ("5:B", "pupil:1:2"), some flagged,
/// graded with the corrections.
StoredSheet sheet_of(const SheetLayout &s, const std::set<std::string> &ticked,
                     const std::set<std::string> &flagged = {},
                     const std::map<std::string, std::string> &corrections = {}) {
    StoredSheet sheet;
    sheet.layout = s;
    sheet.corrections = corrections;
    sheet.reading.variant = s.variant;
    // A name listed in both sets counts as ticked, and one listed in neither is blank, so a case
    // needs to name just the boxes that matter.
    auto state = [&](const std::string &name) {
        return ticked.count(name) ? "ticked" : flagged.count(name) ? "flagged" : "blank";
    };
    for (const SheetBox &b : s.boxes)
        sheet.reading.boxes.push_back(
            {std::to_string(b.task), b.option, 0, state(std::to_string(b.task) + ":" + b.option)});
    // Pupil boxes are read under the task name "pupil" with the option column:digit, so
    // "pupil:2:7" is digit 7 in column 2.
    for (const PupilBox &b : s.pupil_boxes) {
        std::string option = std::to_string(b.column) + ":" + std::to_string(b.digit);
        sheet.reading.boxes.push_back({"pupil", option, 0, state("pupil:" + option)});
    }
    // Grading comes last because it reads the boxes filled in above. The corrections are both
    // stored in the sheet and passed to the grader, so the grade agrees with them.
    sheet.grade = grade_sheet(sheet.reading, s, corrections);
    return sheet;
}

// A box as a click would deliver it, with just the task and option that these cases depend on. Its
// look and flags are left neutral.
ReviewBox box(const std::string &task, const std::string &option) {
    return {task, option, {}, false, false, BoxLook::blank};
}

// Finds one task of each kind in the printed variant 1, so the cases do not rely on fixed task
// numbers.
class ScanReviewRules : public ::testing::Test {
protected:
    // Declared first because members are initialised in order of declaration: the task numbers are
    // searched for in this layout, and the strings are made from those numbers.
    SheetLayout layout = SeriesFixture::get().printed(1);
    int st = task_where(layout, single), ot = task_where(layout, ordered),
        op = task_where(layout, open_answer);
    std::string s = std::to_string(st), o = std::to_string(ot), p = std::to_string(op);
};

// The table says what named each sheet's variant, as the store keeps it; pages stored before
// it was kept say nothing.
TEST(ScanReviewRow, SaysWhatIdentifiedTheSheet) {
    const SheetGrade grade;
    const std::pair<const char *, const char *> cases[] = {
        {"QR", "QR"}, {"second code", "второй код"}, {"assigned", "учитель"}, {"", "—"}};
    for (const auto &[stored, shown] : cases)
        EXPECT_EQ(sheet_row(grade, stored).identified_by, shown) << stored;
}

TEST_F(ScanReviewRules, AClickTogglesTheBoxInTheTasksAnswer) {
    // A kind that is missing would give task 0 and box names such as "0:A", and the cases would
    // then fail for a misleading reason.
    ASSERT_TRUE(st && ot && op) << "variant 1 has a single-answer, an ordered and an open task";
    // `ticked`, `flagged` and `corrections` describe the sheet before the click; `expected` is the
    // full new answer of the task, not the change alone. "-" stands for no answer. In an ordered
    // key the place counts, so clearing row 1 of "AB" gives "-B", while clearing the last filled
    // row gives a single "-".
    struct Case {
        const char *name;
        std::set<std::string> ticked, flagged;
        std::map<std::string, std::string> corrections;
        ReviewBox clicked;
        Correction expected;
    } cases[] = {
        {"a letter added", {s + ":A"}, {}, {}, box(s, "C"), {s, "AC"}},
        {"the only letter taken away", {s + ":A"}, {}, {}, box(s, "A"), {s, "-"}},
        {"an unclear box clicked is the tick", {}, {s + ":B"}, {}, box(s, "B"), {s, "B"}},
        {"an unclear box beside a clear tick", {s + ":A"}, {s + ":B"}, {}, box(s, "B"), {s, "AB"}},
        {"a correction is the answer as it stands", {s + ":A"}, {}, {{s, "D"}}, box(s, "D"), {s, "-"}},
        {"a row of an ordered key set", {o + ":1:A", o + ":2:B"}, {}, {}, box(o, "2:C"), {o, "AC"}},
        {"a row of an ordered key cleared", {o + ":1:A", o + ":2:B"}, {}, {}, box(o, "1:A"), {o, "-B"}},
        {"both rows cleared: no answer", {o + ":1:A"}, {}, {}, box(o, "1:A"), {o, "-"}},
        {"an open answer judged", {}, {}, {}, box(p, "неверно"), {p, "неверно"}},
        {"an open answer judged again", {p + ":неверно"}, {}, {}, box(p, "верно"), {p, "верно"}},
        {"a pupil's digit, the other column kept",
         {"pupil:1:1", "pupil:2:7"},
         {},
         {},
         box("pupil", "2:3"),
         {"pupil", "13"}},
        {"a pupil's number unclear: the unknown column 0",
         {"pupil:2:3", "pupil:2:4"},
         {},
         {},
         box("pupil", "2:5"),
         {"pupil", "5"}},
        {"a corrected pupil's number",
         {"pupil:1:1", "pupil:2:7"},
         {},
         {{"pupil", "42"}},
         box("pupil", "1:3"),
         {"pupil", "32"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // For a pupil's number the clicked digit replaces its own column: 17 with 2:3 clicked
        // becomes 13, and a corrected 42 with 1:3 clicked becomes 32. If column 1 is blank and
        // column 2 has two ticks, a click on 2:5 gives "5", the unknown tens counting as 0. An
        // existing correction takes precedence over the reading, so "D" clicked on a sheet
        // corrected to "D" clears it even though A was ticked on paper.
        Correction got = toggled_correction(sheet_of(layout, c.ticked, c.flagged, c.corrections), c.clicked);
        EXPECT_EQ(got.task, c.expected.task);
        EXPECT_EQ(got.value, c.expected.value);
        // What a click makes is always a correction the store takes.
        EXPECT_NO_THROW(check_correction(layout, got.task, got.value));
    }
}

TEST_F(ScanReviewRules, BoxesAreDrawnByTheirTasksGrade) {
    ASSERT_TRUE(st && op);
    const std::string key = layout.key.at(st)[0], wrong = key == "A" ? "B" : "A";
    const std::string row1 = layout.key.at(ot)[0], row2 = layout.key.at(ot)[1];
    const std::string row2_wrong = std::string("2:") + (row2.substr(2) == "A" ? "B" : "A");
    auto look = [](const StoredSheet &sheet, const std::string &task, const std::string &option) {
        for (const ReviewBox &b : review_boxes(sheet))
            if (b.task == task && b.option == option)
                return std::make_pair(b.look, b.corrected);
        return std::make_pair(BoxLook::blank, true);
    };
    struct Case {
        const char *name;
        StoredSheet sheet;
        std::string task, option;
        BoxLook look;
        bool corrected;
    } cases[] = {
        {"a right tick", sheet_of(layout, {s + ":" + key}), s, key, BoxLook::right, false},
        {"a wrong tick", sheet_of(layout, {s + ":" + wrong}), s, wrong, BoxLook::wrong, false},
        {"the key the pupil missed", sheet_of(layout, {s + ":" + wrong}), s, key, BoxLook::missed, false},
        {"a box left blank on a right task", sheet_of(layout, {s + ":" + key}), s, wrong, BoxLook::blank,
         false},
        {"the unsure box of an unclear task", sheet_of(layout, {s + ":" + key}, {s + ":" + wrong}), s, wrong,
         BoxLook::unclear, false},
        {"a sure tick beside the unsure box: read, not judged",
         sheet_of(layout, {s + ":" + key}, {s + ":" + wrong}), s, key, BoxLook::read, false},
        {"both fills of a double mark", sheet_of(layout, {s + ":" + key, s + ":" + wrong}), s, wrong,
         BoxLook::wrong, false},
        {"a digit of an unsure column", sheet_of(layout, {"pupil:1:1", "pupil:2:7"}, {"pupil:2:3"}), "pupil",
         "2:3", BoxLook::unclear, false},
        {"two digits in one column", sheet_of(layout, {"pupil:1:1", "pupil:2:7", "pupil:2:3"}), "pupil",
         "2:3", BoxLook::unclear, false},
        {"an open answer not yet judged", sheet_of(layout, {}), p, "верно", BoxLook::unclear, false},
        {"the teacher's tick", sheet_of(layout, {s + ":" + wrong}, {}, {{s, key}}), s, key, BoxLook::right,
         true},
        {"a reading the teacher undid", sheet_of(layout, {s + ":" + wrong}, {}, {{s, key}}), s, wrong,
         BoxLook::blank, true},
        {"the right row of an ordered task with a wrong row",
         sheet_of(layout, {o + ":" + row1, o + ":" + row2_wrong}), o, row1, BoxLook::right, false},
        {"the wrong row of it", sheet_of(layout, {o + ":" + row1, o + ":" + row2_wrong}), o, row2_wrong,
         BoxLook::wrong, false},
        {"the key of the wrong row", sheet_of(layout, {o + ":" + row1, o + ":" + row2_wrong}), o, row2,
         BoxLook::missed, false},
        {"a pupil's digit", sheet_of(layout, {"pupil:1:1", "pupil:2:7"}), "pupil", "2:7", BoxLook::pupil,
         false},
        {"a pupil's number corrected", sheet_of(layout, {"pupil:1:1", "pupil:2:7"}, {}, {{"pupil", "18"}}),
         "pupil", "2:8", BoxLook::pupil, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(look(c.sheet, c.task, c.option), std::make_pair(c.look, c.corrected));
    }

    // A point finds the box it falls in (or just beside), and nothing between the rows.
    std::vector<ReviewBox> boxes = review_boxes(sheet_of(layout, {}));
    for (const ReviewBox &b : {boxes.front(), boxes.back()}) {
        std::optional<ReviewBox> hit = box_at(boxes, (b.rect.x0 + b.rect.x1) / 2, b.rect.y1 + 1);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->task + ":" + hit->option, b.task + ":" + b.option);
    }
    EXPECT_FALSE(box_at(boxes, 2, 2));
}

/// Scans the scan maker filled in, and the window's review dialog over a copy of the series.
class ScanReviewTest : public WindowTest {
protected:
    // Grading and corrections write to the store, so each test works on a copy in its own folder
    // and the shared series stays as it was made.
    ScanReviewTest() { store = SeriesFixture::get().copy_to(dir.path()); }

    /// A sheet of the variant filled in: every task's key ticked but those in `wrong` (another box
    /// ticked), open answers judged "верно" unless `judged` is false, the pupil's number.
    std::filesystem::path scan(const std::string &name, int variant, int pupil,
                               const std::set<int> &wrong = {}, bool judged = true) {
        testing::Distortion d{150};
        return dir.write(name, testing::encode_scan(scan_image(variant, pupil, wrong, judged), d));
    }
    cv::Mat scan_image(int variant, int pupil, const std::set<int> &wrong = {}, bool judged = true) {
        const SheetLayout &printed = SeriesFixture::get().printed(variant);
        std::vector<testing::Mark> marks;
        for (const auto &[task, key] : printed.key) {
            if (open_answer(key) && !judged)
                continue;
            for (const SheetBox &b : printed.boxes) {
                const bool keyed = std::find(key.begin(), key.end(), b.option) != key.end();
                if (b.task == task && keyed != (wrong.count(task) > 0)) {
                    marks.push_back({b.rect});
                    if (wrong.count(task) > 0)
                        break; // one wrong box
                }
            }
        }
        for (const PupilBox &b : printed.pupil_boxes)
            if (b.digit == (b.column == 1 ? pupil / 10 : pupil % 10))
                marks.push_back({b.rect});
        std::mt19937 random(static_cast<unsigned>(variant));
        return testing::make_scan(printed, marks, {150}, random);
    }

    ScanReviewDialog *open_dialog() {
        trigger("menu_scan_review");
        ScanReviewDialog *d = window->scan_review();
        // ASSERT_NE needs a function that returns nothing, so the pointer is merely checked here.
        // Callers assert it again before they use it.
        EXPECT_NE(d, nullptr);
        return d;
    }

    /// Grades the scans in the dialog and waits until it is done.
    void grade(ScanReviewDialog *d, const std::vector<std::filesystem::path> &scans) {
        std::vector<std::string> names;
        for (const auto &s : scans)
            names.push_back(s.string());
        d->choose_scans(names);
        d->start_grading();
        wait_until_done(d);
    }
    /// Waits while the dialog grades (it may close itself when done).
    static void wait_until_done(ScanReviewDialog *dialog) {
        // A dialog closed during a run may be deleted as soon as the run ends. QPointer then turns
        // null, so it is tested before every call to grading().
        QPointer<ScanReviewDialog> d(dialog);
        for (int i = 0; i < 60000 && d && d->grading(); ++i) { // a guard against a hang, not a time limit
            // Grading goes on outside the window's thread, and this thread has to keep handling
            // events for the dialog to learn of the results and of the end.
            QApplication::processEvents();
            QThread::msleep(2);
        }
        ASSERT_FALSE(d && d->grading());
        settle();
    }

    /// The sheet rows of the dialog's table, as "variant pupil score flagged".
    static std::vector<std::string> rows(ScanReviewDialog *d) {
        auto *table = d->findChild<QTableWidget *>("sheets");
        std::vector<std::string> out;
        for (int r = 0; r < table->rowCount(); ++r)
            out.push_back(
                table->item(r, 2)->text().toStdString() + " " + table->item(r, 3)->text().toStdString() +
                " " + table->item(r, 4)->text().toStdString() +
                (table->item(r, 6)->text().startsWith(QString::fromUtf8("нужна проверка")) ? " flagged"
                                                                                           : ""));
        return out;
    }

    // The number of points a sheet lacks while its open answers are not judged, at one point a
    // task.
    static int open_tasks(int variant) {
        int n = 0;
        for (const auto &[task, key] : SeriesFixture::get().printed(variant).key)
            n += open_answer(key) ? 1 : 0;
        return n;
    }
    // Each task is worth one point, so the highest score is the number of tasks in the key.
    static int max_of(int variant) {
        return static_cast<int>(SeriesFixture::get().printed(variant).key.size());
    }
    static std::string score(int got, int variant) {
        return std::to_string(got) + "/" + std::to_string(max_of(variant));
    }

    std::filesystem::path store;
};

TEST_F(ScanReviewTest, TheMenuItemOpensTheDialog) {
    QAction *item = window->findChild<QAction *>("menu_scan_review");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Проверка бланков…");
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle().toStdString(), "Проверка бланков");
    EXPECT_FALSE(d->findChild<QPushButton *>("start_grading")->isEnabled()); // no store, no scans yet
    trigger("menu_scan_review");
    // Triggering the item again while the dialog is open must not create a second one, since two
    // dialogs could work on the same store.
    EXPECT_EQ(window->findChildren<ScanReviewDialog *>().size(), 1); // one at a time
    // Closing must also make the window forget the dialog: scan_review() is null again once the
    // events are handled, so the menu can open a fresh one.
    d->findChild<QPushButton *>("close_review")->click();
    settle();
    EXPECT_EQ(window->scan_review(), nullptr);
}

TEST_F(ScanReviewTest, ScansFillTheTableAndRefusedPagesAreListed) {
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    d->open_store(store);
    EXPECT_TRUE(rows(d).empty());
    const int single3 = task_where(SeriesFixture::get().printed(3), single);
    cv::Mat white(1754, 1240, CV_8UC1, cv::Scalar(255));
    testing::Distortion d150{150};
    grade(d, {scan("a.png", 1, 12), dir.write("blank.png", testing::encode_scan(white, d150)),
              scan("b.png", 2, 7, {}, false), dir.write("notes.txt", "no scan"),
              scan("c.png", 3, 23, {single3})});
    EXPECT_TRUE(take_messages().empty());

    EXPECT_EQ(rows(d), (std::vector<std::string>{"1 12 " + score(max_of(1), 1),
                                                 "2 7 " + score(max_of(2) - open_tasks(2), 2) + " flagged",
                                                 "3 23 " + score(max_of(3) - 1, 3)}));
    auto *table = d->findChild<QTableWidget *>("sheets");
    EXPECT_EQ(table->item(1, 6)->text().toStdString().rfind("нужна проверка: задание ", 0), 0u);
    EXPECT_NE(table->item(1, 0)->background(), table->item(0, 0)->background()); // the flagged row stands out
    EXPECT_EQ(table->item(0, 5)->text().toStdString(), "QR");                    // what named the sheet

    // The pages that are no sheets, named with file, page and reason; the rest is graded.
    ASSERT_EQ(d->refused().size(), 2u);
    EXPECT_EQ(d->refused()[0].file, "blank.png");
    EXPECT_EQ(d->refused()[0].page, "1");
    EXPECT_EQ(d->refused()[1].file, "notes.txt");
    EXPECT_EQ(d->refused()[1].page, "—");
    for (const RefusedRow &r : d->refused())
        EXPECT_FALSE(r.reason.empty());
    EXPECT_TRUE(d->findChild<QGroupBox *>("refused_box")->isVisible());
    EXPECT_EQ(SeriesStore::open(store).pages().size(), 3u);
}

// A sheet whose two codes cannot be read waits in the refused list until the teacher names its
// variant; then it is graded as that variant's sheet, and only other refusals stay listed.
TEST_F(ScanReviewTest, ASheetThatCannotBeIdentifiedIsAssignedItsVariant) {
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    d->open_store(store);
    const SheetLayout &printed = SeriesFixture::get().printed(2);
    cv::Mat page = scan_image(2, 9);
    const double k = 150.0 / 72;
    for (const RectPt &r :
         {printed.qr, RectPt{printed.code_boxes.front().x0 - 3, printed.code_boxes.front().y0 - 3,
                             printed.code_boxes.back().x1 + 3, printed.code_boxes.back().y1 + 3}})
        cv::rectangle(page,
                      cv::Rect(static_cast<int>(r.x0 * k) + 4, static_cast<int>(r.y0 * k) + 4,
                               static_cast<int>(r.width() * k) - 8, static_cast<int>(r.height() * k) - 8),
                      cv::Scalar(255), cv::FILLED);
    testing::Distortion d150{150};
    const std::filesystem::path torn = dir.write("torn.png", testing::encode_scan(page, d150));
    grade(d, {torn, dir.write("notes.txt", "no scan")});
    ASSERT_EQ(d->refused().size(), 2u);
    EXPECT_TRUE(d->refused()[0].unidentified) << d->refused()[0].reason;
    EXPECT_FALSE(d->refused()[1].unidentified);
    EXPECT_TRUE(rows(d).empty());

    d->assign(1, 3); // not a sheet: nothing to assign
    EXPECT_FALSE(d->grading());
    d->assign(0, 2);
    wait_until_done(d);
    EXPECT_TRUE(take_messages().empty());
    EXPECT_EQ(rows(d), (std::vector<std::string>{"2 9 " + score(max_of(2), 2)}));
    EXPECT_EQ(d->findChild<QTableWidget *>("sheets")->item(0, 5)->text().toStdString(), "учитель");
    ASSERT_EQ(d->refused().size(), 1u);
    EXPECT_EQ(d->refused()[0].file, "notes.txt");
}

TEST_F(ScanReviewTest, AClickOnABoxCorrectsTheSheetAndSurvivesGradingAgain) {
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    d->open_store(store);
    // The open answers are left without a verdict, so the sheet comes back flagged and there is
    // something for the teacher to decide.
    std::filesystem::path b = scan("b.png", 2, 7, {}, false);
    grade(d, {b});
    ASSERT_EQ(d->sheets().size(), 1u);
    const int open = task_where(d->sheets()[0].layout, open_answer);
    ASSERT_GT(open, 0);

    // The teacher chooses the flagged sheet and clicks its "верно" box on the page shown.
    d->select_sheet(0);
    settle();
    // Points into the view's own list, which may be rebuilt when the sheet is graded again. It is
    // used for the look and the position before the click and not after it.
    const ReviewBox *verdict = nullptr;
    for (const ReviewBox &bx : d->view()->boxes())
        if (bx.task == std::to_string(open) && bx.option == "верно")
            verdict = &bx;
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->look, BoxLook::unclear);
    // Box rectangles are in page coordinates, while the mouse needs widget coordinates. The centre
    // is converted after the sheet has been selected and settled, because the mapping depends on
    // how the page is shown.
    const QPointF at = d->view()->widget_point((verdict->rect.x0 + verdict->rect.x1) / 2,
                                               (verdict->rect.y0 + verdict->rect.y1) / 2);
    QTest::mouseClick(d->view(), Qt::LeftButton, {}, at.toPoint());
    settle();
    EXPECT_TRUE(take_messages().empty());
    // The sheet started without the points of its open answers, and one verdict of "верно" wins
    // one back. With ten tasks, two of them open, that is 10 - 2 + 1 = 9.
    const int expected = max_of(2) - open_tasks(2) + 1;
    EXPECT_EQ(d->sheets()[0].grade.score, expected); // graded again at once
    // Read through a newly opened store, so the correction is known to be on disk and not merely
    // in the dialog. The map must hold this one entry: the click may not record anything for other
    // tasks.
    EXPECT_EQ(SeriesStore::open(store).corrections(2),
              (std::map<std::string, std::string>{{std::to_string(open), "верно"}}));

    // Graded again, the correction stays; the dialog opened again shows the stored sheets as they are.
    grade(d, {b});
    // The paper still has no verdict ticked, so the same score after a second reading can come
    // only from the stored correction.
    EXPECT_EQ(d->sheets()[0].grade.score, expected);
    d->findChild<QPushButton *>("close_review")->click();
    settle();
    ScanReviewDialog *again = open_dialog();
    ASSERT_NE(again, nullptr);
    again->open_store(store);
    // Opening a store shows its sheets without starting a run. The row stays flagged just when the
    // variant has further open tasks that nobody has judged.
    EXPECT_FALSE(again->grading());
    EXPECT_EQ(rows(again), (std::vector<std::string>{"2 7 " + score(expected, 2) +
                                                     (open_tasks(2) > 1 ? " flagged" : "")}));
}

TEST_F(ScanReviewTest, SaveGradesWritesTheCsvOrSaysWhichFileItCannot) {
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    d->open_store(store);
    grade(d, {scan("a.png", 1, 12)});
    // The table as the store grades it, with the percent and the mark of the store's scale.
    const std::string csv = grades_csv(SeriesStore::open(store), {},
                                       [](int score, int max) { return mark_of(MarkScale{}, score, max); });
    EXPECT_NE(csv.find("a.png,1,1,12,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",max,percent,mark,"), std::string::npos) << csv;

    const std::filesystem::path good = dir.path() / "оценки.csv",
                                bad = dir.path() / "no such folder" / "grades.csv";
    d->save_grades(good);
    EXPECT_TRUE(take_messages().empty());
    EXPECT_EQ(testing::TempDir::read(good), csv);

    d->save_grades(bad);
    std::vector<std::string> messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(bad.string()), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(bad.parent_path()));
    EXPECT_EQ(testing::TempDir::read(good), csv); // what was saved before stays
}

TEST_F(ScanReviewTest, ClosedDuringARunItStopsAfterWholePages) {
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    d->open_store(store);
    // The first page holds the run until the teacher closes the dialog.
    std::atomic<int> pages{0};
    // The hook runs on the grading side, hence the atomic counter. It holds the first page until a
    // stop is requested; otherwise three small scans could be finished before close() was reached
    // and the test would prove nothing. Later pages would pass straight through and raise the
    // count, which is how the check for 1 would catch a run that went on.
    d->set_page_hook([&](const PageOutcome &) {
        if (pages++ == 0)
            while (!d->stop_requested())
                QThread::msleep(1);
    });
    d->choose_scans(
        {scan("a.png", 1, 12).string(), scan("b.png", 2, 7).string(), scan("c.png", 3, 23).string()});
    d->start_grading();
    // Waits until the hook has been entered before closing, so the stop falls inside the run and
    // not ahead of it. No events are handled here, since the counter is raised by the other
    // thread.
    for (int i = 0; i < 60000 && pages == 0; ++i)
        QThread::msleep(2);
    // close() asks the run to stop, and that request releases the waiting hook. The dialog stays
    // alive until the page in hand has been stored, which is why the wait follows.
    d->close();
    wait_until_done(d);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(window->scan_review(), nullptr); // closed once the page was stored

    std::vector<SeriesStore::PageReading> stored = SeriesStore::open(store).pages();
    ASSERT_EQ(stored.size(), 1u);
    const SheetLayout &printed = SeriesFixture::get().printed(stored[0].variant);
    // The record must hold every task box and every pupil box of its variant. A smaller number
    // would mean that the stop had cut the page off halfway.
    EXPECT_EQ(stored[0].boxes.size(), printed.boxes.size() + printed.pupil_boxes.size());
}

/// The results dialog over sheets the review grades.
class ResultsDialogTest : public ScanReviewTest {
protected:
    ResultsDialog *open_results() {
        trigger("menu_results");
        ResultsDialog *r = window->results_dialog();
        EXPECT_NE(r, nullptr);
        return r;
    }
    static std::vector<std::string> column(ResultsDialog *r, const char *table, int col) {
        auto *t = r->findChild<QTableWidget *>(table);
        std::vector<std::string> out;
        for (int row = 0; row < t->rowCount(); ++row)
            out.push_back(t->item(row, col)->text().toStdString());
        return out;
    }
    static std::string summary(ResultsDialog *r) {
        return r->findChild<QLabel *>("results_summary")->text().toStdString();
    }
    /// Pixels of the chart widget as shown, in a mark's colour.
    static int mark_pixels(QWidget *chart) {
        const QImage image = chart->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                for (int mark = 2; mark <= 5; ++mark)
                    n += image.pixelColor(x, y) == mark_colour(mark) ? 1 : 0;
        return n;
    }
};

TEST_F(ResultsDialogTest, TheMenuItemShowsWhatIsGradedEvenWhileGradingGoesOn) {
    QAction *item = window->findChild<QAction *>("menu_results");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Итоги…");
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    d->open_store(store);
    // The results open the store the review has open; nothing is graded yet.
    ResultsDialog *r = open_results();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isVisible());
    EXPECT_NE(summary(r).find("holds no graded sheet yet"), std::string::npos) << summary(r);
    EXPECT_FALSE(r->findChild<QPushButton *>("results_save_report")->isEnabled());

    // The first page holds the grading: the results show it while the rest waits.
    std::atomic<bool> go{false};
    std::atomic<int> pages{0};
    d->set_page_hook([&](const PageOutcome &) {
        if (pages++ == 0)
            while (!go)
                QThread::msleep(1);
    });
    const int single3 = task_where(SeriesFixture::get().printed(3), single);
    d->choose_scans({scan("a.png", 1, 12).string(), scan("b.png", 2, 7, {}, false).string(),
                     scan("c.png", 3, 23, {single3}).string()});
    d->start_grading();
    for (int i = 0; i < 60000 && pages == 0; ++i)
        QThread::msleep(2);
    r->findChild<QPushButton *>("results_reload")->click();
    settle();
    EXPECT_TRUE(d->grading());
    EXPECT_EQ(column(r, "results_pupils", 0), std::vector<std::string>{"12"});
    go = true;
    wait_until_done(d);

    r->reload();
    EXPECT_NE(summary(r).find("Проверено листков: 3 (ждут решения учителя: 1)"), std::string::npos)
        << summary(r);
    // By the pupils' numbers.
    EXPECT_EQ(column(r, "results_pupils", 0), (std::vector<std::string>{"7", "12", "23"}));
    // All right is a 5; the open answers of variant 2 wait for the teacher and are not wrong.
    EXPECT_EQ(column(r, "results_pupils", 5)[1], "5");
    EXPECT_EQ(column(r, "results_pupils", 6)[0], "");
    EXPECT_NE(column(r, "results_pupils", 7)[0], "");
    EXPECT_EQ(column(r, "results_pupils", 6)[2], std::to_string(single3));
    EXPECT_EQ(column(r, "results_tasks", 0).size(), SeriesFixture::get().printed(1).key.size());
    // The hardest task first: the one sheet 3 got wrong.
    EXPECT_EQ(column(r, "results_tasks", 0)[0], std::to_string(single3));
    EXPECT_GT(mark_pixels(r->findChild<QWidget *>("results_histogram")), 100);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(ResultsDialogTest, AScaleIsKeptInTheStoreAndTheReportAndSlipsAreSaved) {
    ScanReviewDialog *d = open_dialog();
    ASSERT_NE(d, nullptr);
    d->open_store(store);
    const int single1 = task_where(SeriesFixture::get().printed(1), single);
    grade(d, {scan("a.png", 1, 12, {single1})});
    ResultsDialog *r = open_results();
    ASSERT_NE(r, nullptr);
    const int max = max_of(1);
    EXPECT_EQ(column(r, "results_pupils", 5)[0], std::to_string(mark_of(MarkScale{}, max - 1, max)));

    r->apply_marks("3:50,4:95,5:90");
    const std::vector<std::string> refused = take_messages();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("\"3:50,4:95,5:90\""), std::string::npos) << refused[0];
    r->apply_marks("3:20,4:30,5:100");
    EXPECT_EQ(column(r, "results_pupils", 5)[0], "4");
    EXPECT_EQ(SeriesStore::open(store).setting("marks"), std::optional<std::string>("3:20,4:30,5:100"));
    r->close();
    settle();
    // Opened again, the dialog reads the scale the store keeps.
    r = open_results();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->findChild<QLineEdit *>("results_marks")->text().toStdString(), "3:20,4:30,5:100");

    const std::filesystem::path report = dir.path() / "отчёт.pdf", slips = dir.path() / "листки.pdf";
    r->save_report(report);
    r->save_slips(slips);
    EXPECT_TRUE(take_messages().empty());
    for (const auto &[file, pages] : {std::pair{report, 3}, std::pair{slips, 1}}) {
        const std::string pdf = testing::TempDir::read(file);
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << file;
        int n = 0;
        for (std::size_t at = pdf.find("/Type /Page\n"); at != std::string::npos;
             at = pdf.find("/Type /Page\n", at + 1))
            ++n;
        EXPECT_EQ(n, pages) << file;
    }
    r->save_report(dir.path() / "no such folder" / "report.pdf");
    const std::vector<std::string> failed = take_messages();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("no such folder"), std::string::npos) << failed[0];
}

} // namespace
} // namespace varitask::app
