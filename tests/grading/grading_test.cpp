// Grading into the store: sheets graded from their readings and corrections, grading again that
// replaces and never duplicates, a second scan of a sheet flagged, and scans that are refused with
// the file and page named while the rest is graded.
#include "core/refused.h"
#include "grading/class_list.h"
#include "grading/grading.h"
#include "grading/sheet_image.h"
#include "scan_files.h"
#include "scan_maker.h"
#include "series_fixture.h"
#include "sheets/box_name.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>

namespace varitask::testing {
namespace {

// Styles whose marks must be read without doubt: the tests below expect sheets filled with them to
// give the filled pupil number and no flags.
const std::vector<MarkStyle> clear_styles{MarkStyle::full, MarkStyle::partial, MarkStyle::overflowing};

class Grading : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_gui_application();
        file = SeriesFixture::get().copy_to(dir.path());
    }

    // The result is dereferenced unchecked, so the variant must be one the store holds.
    SheetLayout layout(int variant) { return *SeriesStore::open(file).sheet_layout(variant, 1); }

    /// A filled sheet of the variant written as a scan file; its truth in `filled`.
    std::filesystem::path scan(const std::string &name, int variant, unsigned seed, Distortion d = {150},
                               FilledSheet *filled = nullptr) {
        std::mt19937 random(seed);
        SheetLayout s = layout(variant);
        FilledSheet f = fill_sheet(s, random, clear_styles);
        std::string bytes =
            encode_scan(make_scan(SeriesFixture::get().printed(variant), f.marks, d, random), d);
        if (filled != nullptr)
            *filled = f;
        return dir.write(name, bytes);
    }

    // Collects the outcomes in the order grade_scans() reports them. The store is local to the
    // call, so a later check through a newly opened store sees only what reached the file.
    std::vector<PageOutcome> grade(const std::vector<std::filesystem::path> &scans) {
        SeriesStore store = SeriesStore::open(file);
        std::vector<PageOutcome> out;
        grade_scans(store, scans, [&](const PageOutcome &o) { out.push_back(o); });
        return out;
    }

    TempDir dir;
    std::filesystem::path file;
};

/// Readings of a sheet where exactly the named boxes are ticked ("5:B", "pupil:1:2"), some flagged.
SeriesStore::PageReading readings(const SheetLayout &s, const std::set<std::string> &ticked,
                                  const std::set<std::string> &flagged = {}) {
    SeriesStore::PageReading r;
    r.variant = s.variant;
    auto state = [&](const std::string &name) {
        return ticked.count(name) ? "ticked" : flagged.count(name) ? "flagged" : "blank";
    };
    for (const SheetBox &b : s.boxes)
        r.boxes.push_back(
            {std::to_string(b.task), b.option, 0, state(std::to_string(b.task) + ":" + b.option)});
    for (const PupilBox &b : s.pupil_boxes) {
        std::string option = std::to_string(b.column) + ":" + std::to_string(b.digit);
        r.boxes.push_back({"pupil", option, 0, state("pupil:" + option)});
    }
    return r;
}

/// The first task of the sheet whose key has the shape asked for.
int task_where(const SheetLayout &s, const std::function<bool(const std::vector<std::string> &)> &shape) {
    for (const auto &[task, key] : s.key)
        if (shape(key))
            return task;
    // 0 means no task has that shape; the caller's ASSERT_TRUE relies on it.
    return 0;
}

TEST_F(Grading, ASheetScoresItsKeyAndFlagsOnlyWhatIsUnsure) {
    SheetLayout s = layout(1);
    const int single = task_where(s, [](const auto &k) { return k.size() == 1 && k[0].size() == 1; });
    const int ordered = task_where(s, [](const auto &k) { return k.size() == 2 && k[0].size() > 2; });
    const int open = task_where(s, [](const auto &k) { return k.size() == 1 && k[0] == "верно"; });
    ASSERT_TRUE(single && ordered && open) << "the block has a single-answer, an ordered and an open task";
    const std::string key = s.key.at(single)[0];
    const std::string wrong = key == "A" ? "B" : "A";
    const std::string st = std::to_string(single), ot = std::to_string(ordered), op = std::to_string(open);

    // Every task right but the ones a case changes; pupil 17.
    std::set<std::string> right{"pupil:1:1", "pupil:2:7"};
    for (const auto &[task, k] : s.key)
        for (const std::string &o : k)
            right.insert(std::to_string(task) + ":" + o);
    auto without = [&](std::set<std::string> set, const std::string &task) {
        for (auto it = set.begin(); it != set.end();)
            it = it->rfind(task + ":", 0) == 0 ? set.erase(it) : std::next(it);
        return set;
    };
    auto with = [](std::set<std::string> set, const std::vector<std::string> &more) {
        set.insert(more.begin(), more.end());
        return set;
    };
    const int all = static_cast<int>(s.key.size());
    struct Case {
        const char *name;
        std::set<std::string> ticked, flagged;
        std::map<std::string, std::string> corrections;
        int score;
        std::optional<int> pupil;
        std::vector<std::string> flags;
        std::string note; ///< the note of task `single`
    } cases[] = {
        {"all right", right, {}, {}, all, 17, {}, ""},
        {"a wrong letter", with(without(right, st), {st + ":" + wrong}), {}, {}, all - 1, 17, {}, ""},
        {"nothing ticked", without(right, st), {}, {}, all - 1, 17, {}, ""},
        {"two clear ticks: sure, wrong, not flagged",
         with(right, {st + ":" + wrong}),
         {},
         {},
         all - 1,
         17,
         {},
         "две отметки"},
        {"an unclear box flags its task only",
         right,
         {st + ":" + wrong},
         {},
         all - 1,
         17,
         {"задание " + st},
         ""},
        {"a correction settles the unclear box", right, {st + ":" + wrong}, {{st, key}}, all, 17, {}, ""},
        {"a correction overrides a reading", right, {}, {{st, wrong}}, all - 1, 17, {}, ""},
        {"an ordered key in the wrong order",
         with(without(right, ot),
              {ot + ":1:" + s.key.at(ordered)[1].substr(2), ot + ":2:" + s.key.at(ordered)[0].substr(2)}),
         {},
         {},
         s.key.at(ordered)[0] == s.key.at(ordered)[1] ? all : all - 1,
         17,
         {},
         ""},
        {"the teacher says wrong", with(without(right, op), {op + ":неверно"}), {}, {}, all - 1, 17, {}, ""},
        {"an open answer not yet checked",
         without(right, op),
         {},
         {},
         all - 1,
         17,
         {"задание " + op + " (не проверено)"},
         ""},
        {"two digits in a column",
         with(right, {"pupil:2:3"}),
         {},
         {},
         all,
         std::nullopt,
         {"номер в списке"},
         ""},
        {"a pupil's number corrected", with(right, {"pupil:2:3"}), {}, {{"pupil", "23"}}, all, 23, {}, ""},
        {"the tens left blank: pupil 7", with(without(right, "pupil:1"), {}), {}, {}, all, 7, {}, ""},
        {"the tens left blank, the units unclear",
         without(without(right, "pupil:1"), "pupil:2"),
         {"pupil:2:7"},
         {},
         all,
         std::nullopt,
         {"номер в списке"},
         ""},
        {"the tens unclear, not read as 0",
         without(right, "pupil:1"),
         {"pupil:1:1"},
         {},
         all,
         std::nullopt,
         {"номер в списке"},
         ""},
        {"nothing in the tens nor the units",
         without(right, "pupil"),
         {},
         {},
         all,
         std::nullopt,
         {"номер в списке"},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetGrade g = grade_sheet(readings(s, c.ticked, c.flagged), s, c.corrections);
        EXPECT_EQ(g.score, c.score);
        EXPECT_EQ(g.max, all);
        EXPECT_EQ(g.pupil, c.pupil);
        EXPECT_EQ(g.flags, c.flags);
        for (const TaskGrade &t : g.tasks) {
            if (t.task == single) {
                EXPECT_EQ(t.note, c.note);
            }
        }
    }
}

// The steps build on each other in one store: a first grading, a repeat, a correction, then a
// second scan. Moving one changes the page counts that the later steps expect.
TEST_F(Grading, TheTicksOfAScanAreItsAnswersAndGradingAgainReplaces) {
    FilledSheet filled;
    std::filesystem::path a = scan("a.png", 2, 5, {150, 2, 1, 0, 0, 180}, &filled);
    std::vector<PageOutcome> first = grade({a});
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(first[0].grade) << first[0].refusal;
    EXPECT_EQ(first[0].grade->variant, 2);
    EXPECT_EQ(first[0].grade->pupil, filled.pupil);
    EXPECT_FALSE(first[0].grade->needs_review());

    // The same scan again, also under another name: the same rows, none added.
    std::filesystem::copy_file(a, dir.path() / "copy of a.png");
    // Both paths hold the same bytes, and still one page is expected: a new file name alone does
    // not make a new page.
    grade({a, dir.path() / "copy of a.png"});
    SeriesStore store = SeriesStore::open(file);
    std::vector<SeriesStore::PageReading> pages = store.pages();
    ASSERT_EQ(pages.size(), 1u);
    // The 20 are the pupil number's boxes, two columns of ten digits, stored beside the task
    // boxes.
    EXPECT_EQ(pages[0].boxes.size(), first[0].grade ? layout(2).boxes.size() + 20 : 0u);

    // A correction survives grading the scan again.
    store.set_correction(2, "pupil", "31");
    grade({a});
    std::vector<SheetGrade> grades = stored_grades(SeriesStore::open(file));
    ASSERT_EQ(grades.size(), 1u);
    EXPECT_EQ(grades[0].pupil, 31);
    EXPECT_EQ(grades[0].score, first[0].grade->score);

    // Another scan of the same sheet is flagged, not taken over the first.
    std::vector<PageOutcome> other = grade({scan("b.png", 2, 6)});
    ASSERT_TRUE(other[0].grade);
    EXPECT_TRUE(other[0].grade->needs_review());
    grades = stored_grades(SeriesStore::open(file));
    ASSERT_EQ(grades.size(), 2u);
    // The first scan was unflagged when graded alone. Once a second one claims the same sheet,
    // both are flagged, since neither can be preferred.
    EXPECT_TRUE(grades[0].needs_review() && grades[1].needs_review());
}

TEST_F(Grading, ScansThatAreNoSheetsOfTheSeriesAreNamedAndTheRestIsGraded) {
    // A sheet of another series: a store pressed with another seed.
    std::filesystem::path other_store = dir.path() / "other.vtseries";
    SheetLayout foreign = press_sheets(other_store, dir.path() / "work2", 1, 77).front();
    std::mt19937 random(3);
    std::string foreign_bytes = encode_scan(
        make_scan(foreign, fill_sheet(foreign, random, clear_styles).marks, {150}, random), {150});

    // Scans as JPEG pages of a PDF, one of them cut short.
    auto jpeg_of = [&](int variant, unsigned seed) {
        Distortion d{150};
        d.jpeg_quality = 85;
        std::mt19937 r(seed);
        SheetLayout s = layout(variant);
        cv::Mat grey =
            make_scan(SeriesFixture::get().printed(variant), fill_sheet(s, r, clear_styles).marks, d, r);
        return PdfScanPage{encode_scan(grey, d), grey.cols, grey.rows};
    };
    PdfScanPage good1 = jpeg_of(3, 1), broken = jpeg_of(4, 2), good3 = jpeg_of(5, 3);
    broken.jpeg.resize(broken.jpeg.size() / 3);

    std::string png_header = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8) +
                             std::string("\0\0\x4e\x20\0\0\x4e\x20\x08\0\0\0\0", 13);
    std::string jpeg = TempDir::read(scan("whole.jpg", 1, 9, {150, 0, 1, 0, 0, 0, 0, 0, 0, 80}));
    struct Case {
        const char *name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"notes.png", "Задание 1: x = 3\n", "is neither an image (PNG, JPEG, TIFF, BMP) nor a PDF"},
        {"empty.png", "", "is empty"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "is a truncated image"},
        {"huge.png", png_header, "is too large an image (20000 × 20000 pixels"},
        // A TIFF header whose sides multiply beyond any integer (found by fuzzing the scan reader).
        {"claims.tif",
         std::string("\x49\x49\x2a\x00\x04\x00\x00\x00\x00\xf8\x02\x00\x4f\x4f\x00\x0a\x01\x01\x01\x01\x40"
                     "\x26\x01\x01\x01\x01\x01\x03\x00\x00\x00\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x8e"
                     "\x01\x01\x28\x01\x01\x01\x01\x01\x01\x01\x01\xff\x00",
                     55),
         "is too large an image (2382430465 × 4278255873 pixels"},
        {"blank.pdf", scanned_pdf({}), "is a PDF with no pages"},
        // A page whose image declares 3.6 billion pixels: refused from the declaration, not decoded.
        {"giant.pdf", scanned_pdf({PdfScanPage{good1.jpeg, 60000, 60000}}),
         "shows an image of 60000 x 60000 pixels, more than 320 million"},
        {"foreign.png", foreign_bytes, "is a sheet of series"},
    };
    std::vector<std::filesystem::path> scans;
    for (const Case &c : cases)
        scans.push_back(dir.write(c.name, c.bytes));
    scans.push_back(dir.write("pages.pdf", scanned_pdf({good1, broken, good3})));
    scans.push_back(scan("good.png", 6, 4));

    std::vector<PageOutcome> out = grade(scans);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto it = std::find_if(out.begin(), out.end(), [&](const PageOutcome &o) {
            return o.file.find(c.name) != std::string::npos;
        });
        ASSERT_NE(it, out.end());
        EXPECT_FALSE(it->grade);
        EXPECT_NE(it->refusal.find(c.name), std::string::npos) << it->refusal;
        EXPECT_NE(it->refusal.find(c.message), std::string::npos) << it->refusal;
        EXPECT_NE(it->reason.find(c.message), std::string::npos) << it->reason;
    }
    auto giant = std::find_if(out.begin(), out.end(), [&](const PageOutcome &o) {
        return o.file.find("giant.pdf") != std::string::npos;
    });
    ASSERT_NE(giant, out.end());
    EXPECT_NE(giant->refusal.find("giant.pdf page 1 "), std::string::npos) << giant->refusal;
    std::vector<int> graded_variants;
    for (const PageOutcome &o : out) {
        if (o.grade) {
            graded_variants.push_back(o.grade->variant);
        } else if (o.file.find("pages.pdf") != std::string::npos) {
            EXPECT_NE(o.refusal.find("pages.pdf page 2"), std::string::npos) << o.refusal;
        }
    }
    EXPECT_EQ(graded_variants, (std::vector<int>{3, 5, 6})) << "the other pages and scans are graded";
    EXPECT_EQ(SeriesStore::open(file).pages().size(), 3u) << "nothing of a refused page is stored";
}

// The pages of a PDF and of a fax's multi-page TIFF are decoded and read on several threads: every page is
// told, graded or refused with its number, and stored in scan order exactly as on one thread.
TEST_F(Grading, ThePagesOfAFileReadOnSeveralThreadsAsOnOne) {
    std::mt19937 random(8);
    auto page_of = [&](int variant) {
        return make_scan(SeriesFixture::get().printed(variant),
                         fill_sheet(layout(variant), random, clear_styles).marks, {150}, random);
    };
    auto jpeg = [](const cv::Mat &grey) {
        std::vector<uchar> bytes;
        cv::imencode(".jpg", grey, bytes, {cv::IMWRITE_JPEG_QUALITY, 85});
        return PdfScanPage{std::string(bytes.begin(), bytes.end()), grey.cols, grey.rows};
    };
    std::vector<PdfScanPage> pdf;
    for (int variant : {1, 2, 3, 4})
        pdf.push_back(jpeg(page_of(variant)));
    pdf[2].jpeg.resize(pdf[2].jpeg.size() / 3); // a page that cannot be drawn
    std::vector<cv::Mat> tiff{page_of(5), cv::Mat(page_of(5).size(), CV_8UC1, cv::Scalar(255)), page_of(6)};
    // The pile as a fax's TIFF: black-and-white pages, group 4.
    const std::filesystem::path pile = dir.write("pile.tif", fax_tiff(tiff, dir.path() / "fax.tif"));
    const std::vector<std::filesystem::path> scans{dir.write("class.pdf", scanned_pdf(pdf)), pile,
                                                   scan("last.png", 3, 4)};

    std::vector<std::string> told;
    for (int jobs : {1, 3, 8}) {
        SCOPED_TRACE(jobs);
        TempDir own;
        SeriesStore store = SeriesStore::open(SeriesFixture::get().copy_to(own.path()));
        std::string lines;
        grade_scans(
            store, scans,
            [&](const PageOutcome &o) {
                lines += o.file.substr(o.file.rfind('/') + 1) + " " + std::to_string(o.page) + ": " +
                         (o.grade ? "variant " + std::to_string(o.grade->variant) + " score " +
                                        std::to_string(o.grade->score)
                                  : o.reason) +
                         "\n";
            },
            nullptr, jobs);
        for (const SeriesStore::PageReading &p : store.pages())
            lines += "stored " + std::to_string(p.variant) + " " + std::to_string(p.page) + "\n";
        told.push_back(lines);
    }
    EXPECT_NE(told[0].find("class.pdf 2: variant 2"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("class.pdf 3: "), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("class.pdf 3: variant"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("class.pdf 4: variant 4"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("pile.tif 2: "), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("pile.tif 3: variant 6"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("last.png 1: variant 3"), std::string::npos) << told[0];
    EXPECT_EQ(told[1], told[0]);
    EXPECT_EQ(told[2], told[0]);
}

TEST_F(Grading, AStoredPageIsReadAgainFromItsScanWhileItIsTheSameScan) {
    std::filesystem::path a = scan("a.png", 2, 5, {150, 2, 1, 0, 0, 90});
    grade({a});
    SeriesStore store = SeriesStore::open(file);
    ASSERT_EQ(store.pages().size(), 1u);
    const SeriesStore::PageReading page = store.pages()[0];

    // Upright at 72 dpi: a pixel a point, the top-right corner mark where the layout has it.
    cv::Mat upright = stored_sheet_image(store, page, 72);
    const SheetLayout s = layout(2);
    EXPECT_EQ(upright.cols, static_cast<int>(s.width_pt));
    EXPECT_EQ(upright.rows, static_cast<int>(s.height_pt));
    const RectPt &mark = s.corner_marks[1];
    const cv::Rect inside(static_cast<int>(mark.x0) + 2, static_cast<int>(mark.y0) + 2,
                          static_cast<int>(mark.width()) - 4, static_cast<int>(mark.height()) - 4);
    EXPECT_LT(cv::mean(upright(inside))[0], 100);

    struct Case {
        const char *name;
        std::function<void()> change;
        SeriesStore::PageReading page;
        std::string message;
    } cases[] = {
        {"another page of the file", [] {},
         [&] {
             auto p = page;
             p.page = 2;
             return p;
         }(),
         "page 2 is not in the file"},
        {"the file holds another scan now",
         [&] {
             std::filesystem::copy_file(scan("b.png", 2, 6), a,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         page, "has changed since it was graded"},
        {"the file is gone", [&] { std::filesystem::remove(a); }, page, "a.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        try {
            stored_sheet_image(store, c.page, 72);
            ADD_FAILURE() << "not refused";
        } catch (const Refused &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ClassList, NumbersNamesAndIdNumbers) {
    TempDir dir;
    const auto file = dir.write("pupils.csv", "\xEF\xBB\xBFномер;ученик;id\r\n"
                                              "1;Иванов Пётр;S-101\r\n"
                                              "2;Петрова Анна\r\n"
                                              "3\r\n"
                                              "\r\n"
                                              " 14 ;Сидоров Иван;  S-114 \r\n");
    const std::map<int, ClassPupil> pupils = read_class_pupils(file);
    ASSERT_EQ(pupils.size(), 4u);
    EXPECT_EQ(pupils.at(1).name, "Иванов Пётр");
    EXPECT_EQ(pupils.at(1).id, "S-101");
    EXPECT_EQ(pupils.at(2).id, "");
    EXPECT_EQ(pupils.at(3).name, "");
    EXPECT_EQ(pupils.at(14).id, "S-114");
    // The names alone: a third column is no part of the name.
    EXPECT_EQ(read_class_list(file).at(1), "Иванов Пётр");

    const auto bad = dir.write("bad.csv", "1;Иванов\nПетрова;2\n");
    try {
        read_class_pupils(bad);
        ADD_FAILURE() << "accepted";
    } catch (const Refused &e) {
        EXPECT_NE(std::string(e.what()).find("bad.csv, line 2"), std::string::npos) << e.what();
    }
}

TEST_F(Grading, TheTeachersRedInkOnAColourScanReadsAsHerVerdict) {
    // The pupil's answers in pen; on an open answer the teacher's mark in red ink, the page
    // scanned in colour. Red is light in grey (about 88 and 125 of 255 for these two inks),
    // yet it is her verdict as surely as pen would be.
    enum class Hand { tick, cross, fill };
    const cv::Scalar dark_red(30, 30, 200), light_red(70, 70, 230); // blue, green, red
    struct Case {
        const char *name;
        Hand hand;
        cv::Scalar ink;
        std::string verdict;
    } cases[] = {
        {"a tick in dark red in «верно»", Hand::tick, dark_red, "верно"},
        {"a tick in light red in «верно»", Hand::tick, light_red, "верно"},
        {"a cross in dark red in «неверно»", Hand::cross, dark_red, "неверно"},
        {"a cross in light red in «неверно»", Hand::cross, light_red, "неверно"},
        {"a dark red fill of «верно»", Hand::fill, dark_red, "верно"},
        {"a light red fill of «неверно»", Hand::fill, light_red, "неверно"},
    };
    const int variant = 1;
    const SheetLayout s = layout(variant);
    std::set<int> open;
    for (const SheetBox &b : s.boxes)
        if (is_verdict_box(b.option))
            open.insert(b.task);
    ASSERT_FALSE(open.empty()) << "the block has an open task";
    const Distortion d{150};
    const double px = d.dpi / 72;
    unsigned seed = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(++seed);
        FilledSheet f = fill_sheet(s, random, clear_styles);
        // What the pupil ticked, the teacher's verdicts left to her red pen.
        std::set<std::string> ticked;
        std::vector<Mark> pen;
        for (std::size_t i = 0; i < s.boxes.size(); ++i)
            if (f.truth[i] != MarkStyle::none && !is_verdict_box(s.boxes[i].option))
                ticked.insert(std::to_string(s.boxes[i].task) + ":" + s.boxes[i].option);
        for (std::size_t i = 0; i < s.pupil_boxes.size(); ++i)
            if (f.truth[s.boxes.size() + i] != MarkStyle::none)
                ticked.insert("pupil:" + std::to_string(s.pupil_boxes[i].column) + ":" +
                              std::to_string(s.pupil_boxes[i].digit));
        for (const Mark &m : f.marks) {
            bool verdict = false;
            for (const SheetBox &b : s.boxes)
                verdict =
                    verdict || (is_verdict_box(b.option) && b.rect.x0 == m.box.x0 && b.rect.y0 == m.box.y0);
            if (!verdict)
                pen.push_back(m);
        }
        cv::Mat colour;
        cv::cvtColor(make_scan(SeriesFixture::get().printed(variant), pen, d, random), colour,
                     cv::COLOR_GRAY2BGR);
        const int stroke = static_cast<int>(std::lround(1.4 * px));
        for (const SheetBox &b : s.boxes) {
            if (b.option != c.verdict)
                continue;
            ticked.insert(std::to_string(b.task) + ":" + b.option);
            auto at = [&](double fx, double fy) {
                return cv::Point(static_cast<int>(std::lround((b.rect.x0 + fx * b.rect.width()) * px)),
                                 static_cast<int>(std::lround((b.rect.y0 + fy * b.rect.height()) * px)));
            };
            if (c.hand == Hand::tick)
                cv::polylines(
                    colour,
                    std::vector<std::vector<cv::Point>>{{at(0.15, 0.55), at(0.45, 0.9), at(1.05, -0.15)}},
                    false, c.ink, stroke, cv::LINE_AA);
            if (c.hand == Hand::cross) {
                cv::line(colour, at(0.1, 0.1), at(0.9, 0.9), c.ink, stroke, cv::LINE_AA);
                cv::line(colour, at(0.9, 0.1), at(0.1, 0.9), c.ink, stroke, cv::LINE_AA);
            }
            if (c.hand == Hand::fill)
                cv::rectangle(colour, at(0, 0), at(1, 1), c.ink, cv::FILLED, cv::LINE_AA);
        }
        std::vector<unsigned char> png;
        ASSERT_TRUE(cv::imencode(".png", colour, png));
        const std::filesystem::path folder = dir.path() / ("case " + std::to_string(seed));
        std::filesystem::create_directories(folder);
        file = SeriesFixture::get().copy_to(folder);
        std::vector<PageOutcome> out =
            grade({dir.write("case " + std::to_string(seed) + ".png", std::string(png.begin(), png.end()))});
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out[0].grade) << out[0].refusal;
        const SheetGrade &g = *out[0].grade;
        EXPECT_TRUE(g.flags.empty()) << ::testing::PrintToString(g.flags);
        EXPECT_EQ(g.pupil, f.pupil);
        for (const TaskGrade &t : g.tasks)
            if (open.count(t.task)) {
                EXPECT_FALSE(t.flagged) << "task " << t.task;
                EXPECT_EQ(t.answer, c.verdict) << "task " << t.task;
            }
        EXPECT_EQ(g.score, grade_sheet(readings(s, ticked), s, {}).score);
    }
}

} // namespace
} // namespace varitask::testing
