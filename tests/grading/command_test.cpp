// `varitask grade` itself: the line per page, the tables, corrections from the command line, and a
// run killed or interrupted at random moments that leaves a sound store of whole pages.
#include "run_program.h"
#include "scan_maker.h"
#include "series_fixture.h"
#include "sheets/sheet_code.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace varitask::testing {
namespace {

std::vector<std::filesystem::path> make_scans(const TempDir &dir, const std::filesystem::path &store,
                                              int count) {
    ensure_gui_application();
    std::vector<std::filesystem::path> files;
    std::mt19937 random(21);
    for (int i = 0; i < count; ++i) {
        SheetLayout s = *SeriesStore::open(store).sheet_layout(1 + i % SeriesFixture::variants, 1);
        FilledSheet f = fill_sheet(s, random, {MarkStyle::full, MarkStyle::partial});
        Distortion d{150};
        d.turn = i % 2 == 0 ? 0 : 180;
        const SheetLayout &printed = SeriesFixture::get().printed(1 + i % SeriesFixture::variants);
        files.push_back(dir.write("scan" + std::to_string(10 + i) + ".png",
                                  encode_scan(make_scan(printed, f.marks, d, random), d)));
    }
    return files;
}

TEST(GradeCommand, PrintsALinePerPageAndWritesTheTablesFromTheStore) {
    TempDir dir;
    std::filesystem::path store = SeriesFixture::get().copy_to(dir.path());
    std::vector<std::filesystem::path> scans = make_scans(dir, store, 2);
    dir.write("pupils.csv", "number;name\n1;Иванов Пётр\n");
    dir.write("notes.txt", "not a scan");
    std::filesystem::path csv = dir.path() / "grades.csv", boxes = dir.path() / "boxes.csv";
    // What a killed run left beside the table goes; a file of another name stays.
    dir.write(".grades.csv.Ab12Cd", "half a table");
    dir.write(".marks.csv.Ab12Cd", "someone else's");
    std::filesystem::path annotated = dir.path() / "back.pdf";
    Outcome r = run({"grade", store.string(), scans[0].string(), scans[1].string(),
                     (dir.path() / "notes.txt").string(), "--csv", csv.string(), "--boxes", boxes.string(),
                     "--annotated", annotated.string(), "--set", "1:pupil=1", "--class-list",
                     (dir.path() / "pupils.csv").string()},
                    dir.path() / "err.txt");
    EXPECT_EQ(r.status, 1) << "a scan was refused";
    const std::string err = TempDir::read(dir.path() / "err.txt");
    EXPECT_NE(err.find("notes.txt is neither an image"), std::string::npos) << err;
    EXPECT_NE(err.find("removed 1 temporary file"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".grades.csv.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ".marks.csv.Ab12Cd"));
    EXPECT_NE(r.out.find("scan10.png page 1: variant 1, pupil 1, score "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scan11.png page 1: variant 2, pupil "), std::string::npos) << r.out;

    std::string grades = TempDir::read(csv);
    EXPECT_EQ(grades.rfind("file,page,variant,pupil,name,score,max,percent,mark,flagged,answers,notes\n", 0),
              0u)
        << grades;
    EXPECT_NE(grades.find(",1,1,1,Иванов Пётр,"), std::string::npos) << grades;
    std::string box_table = TempDir::read(boxes);
    EXPECT_EQ(box_table.rfind("file,page,variant,task,option,darkness,state\n", 0), 0u);
    EXPECT_NE(box_table.find(",pupil,1:0,"), std::string::npos);

    // The annotated copies: one page per graded sheet.
    std::string pdf = TempDir::read(annotated);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type /Page\n"); at != std::string::npos;
         at = pdf.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u);

    // A correction of a task that is not on the sheet is refused and changes nothing.
    Outcome bad = run({"grade", store.string(), "--set", "1:99=A"}, dir.path() / "err.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(TempDir::read(dir.path() / "err.txt").find("variant 1 has no task 99"), std::string::npos);
}

TEST(GradeCommand, WritesOutsideTextsAsTextOnly) {
    // A pupil's name a spreadsheet would run, and a scan whose name holds a clear-screen sequence
    // and a line feed before a forged score line.
    TempDir dir;
    std::filesystem::path store = SeriesFixture::get().copy_to(dir.path());
    std::vector<std::filesystem::path> scans = make_scans(dir, store, 1);
    std::filesystem::path hostile = dir.path() / "a\x1b[2J\nscore 13.png";
    std::filesystem::rename(scans[0], hostile);
    dir.write("pupils.csv", "1;=HYPERLINK(\"http://x\")\n2;@SUM(A1)\n");
    std::filesystem::path csv = dir.path() / "grades.csv";
    Outcome r = run({"grade", store.string(), hostile.string(), "--csv", csv.string(), "--set", "1:pupil=1",
                     "--class-list", (dir.path() / "pupils.csv").string()},
                    dir.path() / "err.txt");
    EXPECT_EQ(r.status, 0) << TempDir::read(dir.path() / "err.txt");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("a\\x1B[2J\\x0Ascore 13.png page 1: variant 1, pupil 1, score "), std::string::npos)
        << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    std::string grades = TempDir::read(csv);
    EXPECT_NE(grades.find(",\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos) << grades;
}

TEST(GradeCommand, ACorrectionIsTakenOnlyAsTheSheetNamesItsTaskAndValue) {
    TempDir dir;
    std::filesystem::path store = SeriesFixture::get().copy_to(dir.path());
    struct Case {
        std::string set, says; // says: empty when it is taken
    };
    const std::vector<Case> cases{
        {"1:1=A", ""},
        {"1:pupil=7", ""},
        {"1: 1=A", "the task is its number on the sheet"},
        {"1:1 =A", "the task is its number on the sheet"},
        {"1:+1=A", "the task is its number on the sheet"},
        {"1:01=A", "the task is its number on the sheet"},
        {"1:1= A", "with no space"},
        {"1:1=A ", "with no space"},
        {"1:1=", "with no space"},
        {"1:1=A\x1b[2J", "with no space"},
        {" 1:1=A", "the variant is a whole number"},
        {"1=A", "VARIANT:TASK=VALUE expected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        Outcome r = run({"grade", store.string(), "--set", c.set}, dir.path() / "err.txt");
        const std::string err = TempDir::read(dir.path() / "err.txt");
        if (c.says.empty()) {
            EXPECT_EQ(r.status, 0) << err;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << "the text is shown escaped";
    }
    // Only the two taken are stored, under the names the grades read.
    EXPECT_EQ(SeriesStore::open(store).corrections(1),
              (std::map<std::string, std::string>{{"1", "A"}, {"pupil", "7"}}));
}

// Pages read on several threads are stored and told in scan order, as one thread does, and a
// refused file among them keeps its place.
TEST(GradeCommand, ThreadsChangeNothingButTheTime) {
    TempDir dir;
    std::filesystem::path store = SeriesFixture::get().copy_to(dir.path());
    std::vector<std::filesystem::path> scans = make_scans(dir, store, 9);
    scans.insert(scans.begin() + 4, dir.write("scan13b.png", "not a scan"));
    std::vector<std::string> lines;
    for (const char *jobs : {"1", "4", "0"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        std::filesystem::path copy = dir.path() / (std::string("copy") + jobs + ".vtseries");
        std::filesystem::copy_file(store, copy);
        std::vector<std::string> args{"grade", copy.string(), "--jobs",
                                      jobs,    "--csv",       (dir.path() / "g.csv").string()};
        for (const auto &s : scans)
            args.push_back(s.string());
        Outcome r = run(args, dir.path() / "err.txt");
        EXPECT_EQ(r.status, 1) << "one file is refused";
        const std::string err = TempDir::read(dir.path() / "err.txt");
        EXPECT_NE(err.find("scan13b.png is neither an image"), std::string::npos) << err;
        const std::string table = TempDir::read(dir.path() / "g.csv");
        lines.push_back(r.out + table);
        std::size_t at = 0;
        for (int i = 0; i < 9; ++i) {
            const std::size_t next = r.out.find("scan" + std::to_string(10 + i) + ".png page 1:", at);
            ASSERT_NE(next, std::string::npos) << "scan" << 10 + i << " in its place:\n" << r.out;
            at = next;
        }
    }
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], lines[0]);
    Outcome bad = run({"grade", store.string(), "--jobs", "-2"}, dir.path() / "err.txt");
    EXPECT_EQ(bad.status, 1);
}

// A sheet whose QR code cannot be read is named by its second code; one whose second code is
// gone too is listed for the teacher, who names its variant; a variant named for a sheet whose
// code says another is refused.
TEST(GradeCommand, ASheetWithoutItsCodesIsGradedAsTheVariantAssigned) {
    ensure_gui_application();
    TempDir dir;
    std::filesystem::path store = SeriesFixture::get().copy_to(dir.path());
    const SheetLayout layout = *SeriesStore::open(store).sheet_layout(2, 1);
    ASSERT_EQ(layout.code_boxes.size(), code_bit_count);
    std::mt19937 random(8);
    FilledSheet f = fill_sheet(layout, random, {MarkStyle::full});
    Distortion d{150};
    cv::Mat scan = make_scan(SeriesFixture::get().printed(2), f.marks, d, random);
    const double k = 150.0 / 72;
    auto white_over = [&](const RectPt &r) {
        cv::rectangle(scan,
                      cv::Rect(static_cast<int>(r.x0 * k) + 4, static_cast<int>(r.y0 * k) + 4,
                               static_cast<int>(r.width() * k) - 8, static_cast<int>(r.height() * k) - 8),
                      cv::Scalar(255), cv::FILLED);
    };
    white_over(layout.qr); // a spill, a fold
    const std::filesystem::path folded = dir.write("folded.png", encode_scan(scan, d));
    white_over({layout.code_boxes.front().x0 - 3, layout.code_boxes.front().y0 - 3,
                layout.code_boxes.back().x1 + 3, layout.code_boxes.back().y1 + 3});
    const std::filesystem::path torn = dir.write("torn.png", encode_scan(scan, d));

    Outcome by_second = run({"grade", store.string(), folded.string()}, dir.path() / "err.txt");
    EXPECT_EQ(by_second.status, 0) << TempDir::read(dir.path() / "err.txt");
    EXPECT_NE(
        by_second.out.find("folded.png page 1: variant 2, pupil " + std::to_string(f.pupil) + ", score "),
        std::string::npos)
        << by_second.out;
    EXPECT_NE(by_second.out.find("by the second code"), std::string::npos) << by_second.out;
    const std::vector<std::filesystem::path> others = make_scans(dir, store, 1);
    const std::filesystem::path err = dir.path() / "err.txt";

    Outcome first = run({"grade", store.string(), torn.string(), others[0].string()}, err);
    EXPECT_EQ(first.status, 1);
    std::string said = TempDir::read(err);
    EXPECT_NE(said.find("torn.png page 1 has a QR code that cannot be read, nor its second code"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("1 sheet not identified; name the variant of each and grade again: --assign '" +
                        torn.string() + ":1=VARIANT'"),
              std::string::npos)
        << said;
    EXPECT_EQ(first.out.find("torn.png"), std::string::npos) << "nothing of it graded";

    Outcome second = run({"grade", store.string(), torn.string(), "--assign", torn.string() + ":1=2"}, err);
    EXPECT_EQ(second.status, 0) << TempDir::read(err);
    EXPECT_NE(second.out.find("torn.png page 1: variant 2, pupil " + std::to_string(f.pupil) + ", score "),
              std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("variant assigned"), std::string::npos) << second.out;
    // The store keeps what named each sheet, for the review.
    std::map<std::string, std::string> identified;
    for (const SeriesStore::PageReading &p : SeriesStore::open(store).pages())
        identified[std::filesystem::path(p.file).filename().string()] = p.identified_by;
    EXPECT_EQ(identified, (std::map<std::string, std::string>{{"folded.png", "second code"},
                                                              {others[0].filename().string(), "QR"},
                                                              {"torn.png", "assigned"}}));

    Outcome wrong =
        run({"grade", store.string(), others[0].string(), "--assign", others[0].string() + ":1=3"}, err);
    EXPECT_EQ(wrong.status, 1);
    said = TempDir::read(err);
    EXPECT_NE(said.find("is the sheet of variant 1 by its code, not of variant 3 it was assigned"),
              std::string::npos)
        << said;
    for (const std::string bad : {"torn.png=2", "torn.png:0=2", "torn.png:1=x", "missing.png:1=2"}) {
        Outcome refused = run({"grade", store.string(), "--assign", (dir.path() / bad).string()}, err);
        EXPECT_EQ(refused.status, 1) << bad;
        EXPECT_NE(TempDir::read(err).find("--assign"), std::string::npos)
            << bad << ": " << TempDir::read(err);
    }
}

/// Whole pages only: every stored page has all its boxes, no reading is without its page.
void expect_sound_store(const std::filesystem::path &file) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto text = [&](const char *sql) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        std::string value = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0)
                                ? reinterpret_cast<const char *>(sqlite3_column_text(s, 0))
                                : "";
        sqlite3_finalize(s);
        return value;
    };
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    bool graded = text("SELECT count(*) FROM sqlite_master WHERE name = 'readings'") == "1";
    if (graded) {
        EXPECT_EQ(text("SELECT count(*) FROM pages p WHERE boxes <> (SELECT count(*) FROM readings r WHERE "
                       "r.scan = p.scan AND r.page = p.page)"),
                  "0");
        EXPECT_EQ(
            text("SELECT count(*) FROM readings r WHERE NOT EXISTS (SELECT 1 FROM pages p WHERE p.scan = "
                 "r.scan AND p.page = r.page)"),
            "0");
    }
    sqlite3_close(db);
    EXPECT_NO_THROW(SeriesStore::open(file));
}

TEST(GradeCommand, KilledOrInterruptedAtAnyMomentTheStoreHoldsWholePages) {
    TempDir dir;
    std::filesystem::path store = SeriesFixture::get().copy_to(dir.path());
    std::vector<std::filesystem::path> scans = make_scans(dir, store, 8);
    std::vector<std::string> args{VARITASK_PROGRAM, "grade", store.string()};
    for (const auto &s : scans)
        args.push_back(s.string());
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int signal = round % 3 == 2 ? SIGTERM : SIGKILL;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<char *> argv;
            for (auto &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            if (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr)
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 600)(random)));
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        if (signal == SIGTERM && WIFEXITED(status)) {
            EXPECT_TRUE(WEXITSTATUS(status) == 143 || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
        }
        expect_sound_store(store);
    }
}

} // namespace
} // namespace varitask::testing
