// `varitask results` over a store graded from scans the scan maker fills: the summary, the tables
// and the two PDFs read back with poppler.
#include "../grading/run_program.h"
#include "../grading/scan_maker.h"
#include "../grading/series_fixture.h"

#include "grading/grading.h"
#include "pdf_reader.h"
#include "results/results.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace varitask::testing {
namespace {

/// A class of one sheet a variant, some pupils stronger than others, graded into a copy of the
/// fixture's store.
struct GradedClass {
    TempDir dir;
    std::filesystem::path store;
    std::vector<std::filesystem::path> scans;
    std::vector<int> pupils;

    GradedClass() {
        ensure_gui_application();
        store = SeriesFixture::get().copy_to(dir.path());
        std::mt19937 random(7);
        for (int v = 1; v <= SeriesFixture::variants; ++v) {
            const SheetLayout &printed = SeriesFixture::get().printed(v);
            FilledSheet f = fill_sheet(printed, random, {MarkStyle::full}, 0.25 + 0.12 * v);
            pupils.push_back(f.pupil);
            Distortion d{150};
            scans.push_back(dir.write("scan" + std::to_string(v) + ".png",
                                      encode_scan(make_scan(printed, f.marks, d, random), d)));
        }
    }
    Outcome grade(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"grade", store.string()};
        for (const auto &s : scans)
            args.push_back(s.string());
        args.insert(args.end(), more.begin(), more.end());
        return run(args, dir.path() / "grade-err.txt");
    }
    std::string err(const std::string &name) const { return TempDir::read(dir.path() / name); }
};

TEST(ResultsCommand, SummaryTablesReportAndSlipsOfAGradedClass) {
    GradedClass c;
    Outcome graded = c.grade({"--marks", "3:40,4:60,5:80", "--csv", (c.dir.path() / "grades.csv").string()});
    ASSERT_EQ(graded.status, 0) << c.err("grade-err.txt");
    // grades.csv: percent and mark after max, by the scale given.
    std::istringstream grades(TempDir::read(c.dir.path() / "grades.csv"));
    std::string line;
    std::getline(grades, line);
    EXPECT_EQ(line, "file,page,variant,pupil,score,max,percent,mark,flagged,answers,notes");
    while (std::getline(grades, line)) {
        std::vector<std::string> cells;
        std::stringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');)
            cells.push_back(cell);
        ASSERT_GE(cells.size(), 8u) << line;
        const int score = std::stoi(cells[4]), max = std::stoi(cells[5]);
        EXPECT_EQ(cells[7], std::to_string(mark_of(parse_marks("3:40,4:60,5:80"), score, max))) << line;
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.1f", 100.0 * score / max);
        EXPECT_EQ(cells[6], percent) << line;
    }

    // A class list that lacks the first pupil's number (and gives the others an id number).
    std::string list = "number;name;id\n";
    for (std::size_t i = 1; i < c.pupils.size(); ++i)
        list += std::to_string(c.pupils[i]) + ";Ученик " + std::to_string(c.pupils[i]) + ";ID" +
                std::to_string(c.pupils[i]) + "\n";
    const auto pupils = c.dir.write("pupils.csv", list);
    const auto items = c.dir.path() / "items.csv", report = c.dir.path() / "report.pdf",
               slips = c.dir.path() / "slips.pdf", moodle = c.dir.path() / "moodle.csv";
    Outcome r =
        run({"results", c.store.string(), "--csv", items.string(), "--pdf", report.string(), "--slips",
             slips.string(), "--class-list", pupils.string(), "--moodle-grades", moodle.string()},
            c.dir.path() / "err.txt");
    const std::string err = c.err("err.txt");
    ASSERT_EQ(r.status, 0) << err;
    EXPECT_NE(r.out.find("sheets graded: 6\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("marks (3:40,4:60,5:80): 5: "), std::string::npos) << "the scale the store keeps\n"
                                                                            << r.out;
    EXPECT_NE(r.out.find("tasks below 40 % right: "), std::string::npos) << r.out;
    const std::string lacking = "has no pupil numbered " + std::to_string(c.pupils[0]);
    EXPECT_NE(err.find(lacking), std::string::npos) << err;
    EXPECT_EQ(err.find(lacking), err.rfind(lacking)) << "said once\n" << err;

    // items.csv is what the library computes of the store, and counts the key as the option behind
    // its letter: a task of one keyed box has as many "#пр" ticks as right sheets.
    SeriesStore store = SeriesStore::open(c.store);
    const ClassResults expected = class_results(graded_sheets(store), parse_marks("3:40,4:60,5:80"), {});
    EXPECT_EQ(TempDir::read(items), items_csv(expected));
    int single_keyed = 0;
    for (const ItemResult &i : expected.items) {
        if (i.open || i.choices.empty() || i.choices[0].label != "#пр" ||
            (i.choices.size() > 1 && i.choices[1].key))
            continue;
        ++single_keyed;
        EXPECT_EQ(i.choices[0].count, i.right) << "task " << i.task;
    }
    EXPECT_GT(single_keyed, 0);
    const std::string moodle_csv = TempDir::read(moodle);
    EXPECT_EQ(moodle_csv.rfind("idnumber,grade\n", 0), 0u) << moodle_csv;
    EXPECT_NE(moodle_csv.find("\nID" + std::to_string(c.pupils[1]) + ","), std::string::npos) << moodle_csv;

    // report.pdf: the class page with its histogram, the tasks with their bars, the pupils.
    Pdf doc(report);
    ASSERT_GE(doc.pages(), 3);
    const std::string first = doc.text(0);
    EXPECT_NE(first.find("Итоги серии " + store.summary().id), std::string::npos) << first;
    EXPECT_NE(first.find("Проверено листков: 6"), std::string::npos) << first;
    // The histogram's bars and the marks' band are drawn in the marks' colours.
    EXPECT_GT(doc.pixels_of(0, QColor(210, 60, 50), 150, 460) +
                  doc.pixels_of(0, QColor(46, 150, 60), 150, 460) +
                  doc.pixels_of(0, QColor(235, 165, 40), 150, 460),
              300);
    const std::string tasks = doc.text(1);
    for (const ItemResult &i : expected.items)
        EXPECT_NE(tasks.find("задание " + std::to_string(i.task)), std::string::npos) << i.task << "\n"
                                                                                      << tasks;
    EXPECT_NE(tasks.find("#пр"), std::string::npos) << "the distractors by their rule\n" << tasks;
    EXPECT_GT(doc.pixels_of(1, QColor(70, 120, 190), 0, 842) + doc.pixels_of(1, QColor(210, 60, 50), 0, 842),
              500);
    const std::string pupils_page = doc.text(2);
    EXPECT_NE(pupils_page.find("Ученик " + std::to_string(c.pupils[1])), std::string::npos) << pupils_page;

    // slips.pdf: one page a sheet, its score, mark and the right answers of its wrong tasks.
    Pdf slip(slips);
    ASSERT_EQ(slip.pages(), 6);
    for (int page = 0; page < 6; ++page) {
        const PupilResult &p = expected.pupils[static_cast<std::size_t>(page)];
        const std::string text = slip.text(page);
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("Баллы: " + std::to_string(p.score) + " из " + std::to_string(p.max)),
                  std::string::npos);
        EXPECT_NE(text.find("оценка " + std::to_string(p.mark)), std::string::npos);
        if (!p.wrong.empty()) {
            EXPECT_NE(text.find("задание " + std::to_string(p.wrong[0].task) + ": " + p.wrong[0].key),
                      std::string::npos);
        }
        // The scan is drawn: the page is no blank under the header.
        EXPECT_GT(slip.pixels_of(page, QColor(0, 0, 0), 100, 600), 1000);
    }
}

TEST(ResultsCommand, AStoreWithoutGradedSheetsAndABadScaleAreRefusedClearly) {
    TempDir dir;
    const auto store = SeriesFixture::get().copy_to(dir.path());
    Outcome none = run({"results", store.string()}, dir.path() / "err.txt");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(TempDir::read(dir.path() / "err.txt").find("holds no graded sheet yet"), std::string::npos)
        << TempDir::read(dir.path() / "err.txt");
    EXPECT_EQ(none.out, "");

    Outcome bad = run({"results", store.string(), "--marks", "3:50,4:90,5:85"}, dir.path() / "err.txt");
    EXPECT_EQ(bad.status, 1);
    const std::string err = TempDir::read(dir.path() / "err.txt");
    EXPECT_NE(err.find("--marks \"3:50,4:90,5:85\": the percents are out of order"), std::string::npos)
        << err;
    EXPECT_FALSE(SeriesStore::open(store).setting("marks").has_value()) << "a refused scale is not kept";

    Outcome over = run({"results", store.string(), "--pdf", store.string()}, dir.path() / "err.txt");
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(TempDir::read(dir.path() / "err.txt").find("an output never replaces what the command reads"),
              std::string::npos);
    EXPECT_NO_THROW(SeriesStore::open(store));
}

} // namespace
} // namespace varitask::testing
