// The press as a function of its request: variants from their own streams, built on any number of
// threads and handed to the sinks in series order.
#include "../kept_variants.h"
#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/folder_lock.h"
#include "platform/canvas_qt.h"
#include "variants/build_variant.h"
#include "variants/html_documents.h"
#include "variants/press.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varitask::testing {
namespace {

// The block behind most of these tests, read from the fixtures.
const std::filesystem::path reference =
    std::filesystem::path(VARITASK_FIXTURES) / "variants" / "reference.zbk";

/// Every task of the reference block (one of each kind, formula pictures among them).
PressRequest reference_request(int count, int jobs) {
    // Only the number of variants and of threads differ between callers. The seed stays 42, so two
    // requests that differ in jobs alone must give the same bytes.
    PressRequest r;
    ProjectBlock b;
    // A block path is held in cp1251, like the other texts of a project, hence the conversion.
    b.path = cp(reference.string());
    for (int t = 0; t < 11; ++t)
        b.selected[static_cast<std::size_t>(t)] = true;
    r.blocks = {b};
    r.date = "21.12.2005";
    r.count = count;
    r.seed = 42;
    r.jobs = jobs;
    return r;
}

/// Every file of a folder (relative name → bytes).
std::map<std::string, std::string> files_of(const std::filesystem::path &folder) {
    // Folders themselves are not listed, so a work folder that holds just an empty ImageF gives an
    // empty map. Names are relative, which lets two work folders be compared.
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = TempDir::read(entry.path());
    return files;
}

// Gives each test its own temporary folder and a canvas. Work folders are made beneath it, each
// with its ImageF made before the press starts.
class PressSeries : public ::testing::Test {
protected:
    /// The request pressed into a folder of its own; returns the folder's files.
    std::map<std::string, std::string> pressed(const PressRequest &request, const std::string &name,
                                               Keep *keep = nullptr) {
        std::filesystem::path work = dir.path() / name;
        std::filesystem::create_directories(work / "ImageF");
        HtmlDocuments html(work, canvas);
        // The sinks are only pointed at, so html and the caller's Keep must outlive the press.
        // Keep records the variants in memory beside the files that html writes.
        std::vector<SeriesSink *> sinks{&html};
        if (keep != nullptr)
            sinks.push_back(keep);
        PressOutcome outcome = press_series(request, work, sinks);
        // Each press made through this helper has to succeed in full. Tests that expect a refusal
        // call press_series themselves.
        EXPECT_EQ(outcome.refusal, "");
        EXPECT_EQ(outcome.variants_written, request.count);
        return files_of(work);
    }

    TempDir dir;
    QtCanvas canvas;
};

TEST_F(PressSeries, OneThreadAndEightGiveTheSameFiles) {
    // With eight threads for twelve variants, later ones may be finished before earlier ones; the
    // files must not show it.
    std::map<std::string, std::string> one = pressed(reference_request(12, 1), "one");
    std::map<std::string, std::string> eight = pressed(reference_request(12, 8), "eight");
    EXPECT_EQ(one.size(), eight.size());
    // Guards against two empty or pictureless folders passing as equal. With equal sizes, finding
    // each file of the first map in the second proves the two sets the same.
    EXPECT_TRUE(one.count("kro12.html") == 1 && one.count("ImageF/www 1.bmp") == 1);
    for (const auto &[name, bytes] : one) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(eight.count(name) == 1 && eight.at(name) == bytes);
    }
}

/// A press whose documents go in place on their own thread, the builders drawing the pictures.
struct OwnThreadPress {
    OwnThreadPress(const std::filesystem::path &work, QtCanvas &canvas) : html(work, canvas) {
        html.write_on_own_thread();
        hooks.pictures = [] { return std::make_unique<QtCanvas>(); };
        hooks.progress = [this, work](const Variant &v, int done, int) {
            reported.push_back(done);
            // A variant is reported once its files are in place.
            if (!std::filesystem::exists(work / ("kro" + v.number_text + ".html")))
                ADD_FAILURE() << "variant " << done << " is reported before its document is in place";
        };
    }
    HtmlDocuments html;
    Keep keep; // a sink that keeps what is written, as the store does
    PressHooks hooks;
    std::vector<int> reported;
};

/// Names under the folder that start with "." (temporary files and folders).
std::vector<std::string> hidden_names(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind(".", 0) == 0)
            names.push_back(entry.path().string());
    return names;
}

TEST_F(PressSeries, DocumentsPutInPlaceOnTheirOwnThreadAreTheSameFilesEachReportedOnceInPlace) {
    const std::map<std::string, std::string> plain = pressed(reference_request(12, 4), "plain");
    for (int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        std::filesystem::path work = dir.path() / ("own" + std::to_string(jobs));
        std::filesystem::create_directories(work / "ImageF");
        PressOutcome outcome;
        std::vector<int> reported;
        {
            OwnThreadPress press(work, canvas);
            outcome =
                press_series(reference_request(12, jobs), work, {&press.html, &press.keep}, press.hooks);
            EXPECT_EQ(press.keep.variants.size(), 12u);
            reported = press.reported;
        }
        EXPECT_EQ(outcome.refusal, "");
        EXPECT_EQ(outcome.variants_written, 12);
        EXPECT_EQ(reported, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_TRUE(files_of(work) == plain);
        EXPECT_EQ(hidden_names(work), std::vector<std::string>{});
    }
}

TEST_F(PressSeries, ADocumentTheFilesThreadCannotWriteStopsThePressAfterTheVariantsBeforeIt) {
    const std::map<std::string, std::string> plain = pressed(reference_request(12, 4), "plain");
    std::filesystem::path work = dir.path() / "refused";
    std::filesystem::create_directories(work / "ImageF");
    std::filesystem::create_directory(work / "kro5.html"); // a folder stands in its place
    PressOutcome outcome;
    {
        OwnThreadPress press(work, canvas);
        outcome = press_series(reference_request(12, 4), work, {&press.html, &press.keep}, press.hooks);
        EXPECT_EQ(press.keep.variants.size(), 4u) << "the keeping sink holds only variants in place";
        EXPECT_EQ(press.reported, (std::vector<int>{1, 2, 3, 4}));
    }
    EXPECT_NE(outcome.refusal.find("kro5.html cannot be written"), std::string::npos) << outcome.refusal;
    EXPECT_EQ(outcome.variants_written, 4);
    // The variants before stay whole with every picture, nothing after them is written.
    for (const auto &[name, bytes] : files_of(work)) {
        SCOPED_TRACE(name);
        if (name.rfind("www_", 0) == 0)
            continue; // the last drawing, of whichever variant came last
        EXPECT_TRUE(plain.count(name) == 1 && plain.at(name) == bytes);
    }
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(std::filesystem::exists(work / ("kro" + std::to_string(n) + ".html"))) << n;
    for (int n = 6; n <= 12; ++n)
        EXPECT_FALSE(std::filesystem::exists(work / ("kro" + std::to_string(n) + ".html"))) << n;
    EXPECT_EQ(hidden_names(work), std::vector<std::string>{});
}

TEST_F(PressSeries, VariantKAloneIsVariantKOfTheSeries) {
    Keep series;
    // Keep is needed here for the picture counts, which the files alone do not give.
    std::map<std::string, std::string> whole = pressed(reference_request(6, 3), "series", &series);
    ASSERT_EQ(series.variants.size(), 6u);
    double before = 0; // the pictures of variants 1..4 come before variant 5's
    for (int k = 0; k < 4; ++k)
        before += series.variants[static_cast<std::size_t>(k)].pictures_counted;
    ASSERT_GT(before, 0) << "the reference block draws formula pictures";

    PressRequest alone = reference_request(1, 1);
    // Variant 5 is pressed alone but keeps its own number, and so its own draws and the file name
    // kro5.html.
    alone.first = 5;
    // Picture numbers run on through a series. Starting from the count of variants 1 to 4 gives
    // this variant the same picture names, and so the same HTML, as in the whole series.
    alone.picture_base = before;
    std::map<std::string, std::string> five = pressed(alone, "alone");
    ASSERT_EQ(five.count("kro5.html"), 1u);
    EXPECT_EQ(five.count("kro1.html"), 0u);
    for (const auto &[name, bytes] : five) {
        SCOPED_TRACE(name);
        if (name == "www_1.bmp" || name == "www_2.bmp")
            continue; // the last drawing of a press, whichever variant it was
        // The comparison goes one way, since the series also holds the files of the other five
        // variants.
        EXPECT_TRUE(whole.count(name) == 1 && whole.at(name) == bytes);
    }

    // Without the base the same variant has its pictures numbered from 1: the same tasks, options
    // and keys, each picture drawn the same.
    Variant fresh = build_variant(reference_request(1, 1), 42, 5, dir.path());
    // Variants are kept in series order from index 0, so index 4 is variant 5.
    const Variant &kept = series.variants[4];
    ASSERT_EQ(fresh.tasks.size(), kept.tasks.size());
    for (std::size_t t = 0; t < kept.tasks.size(); ++t) {
        // Only the number of options is compared here: an option may name a picture, and those
        // numbers still differ until the renumbering below.
        EXPECT_EQ(fresh.tasks[t].options.size(), kept.tasks[t].options.size());
        EXPECT_EQ(fresh.tasks[t].key, kept.tasks[t].key);
        EXPECT_EQ(fresh.tasks[t].answer, kept.tasks[t].answer);
    }
    // Shifts the picture numbers by the count of the four variants before it, after which the
    // texts must agree to the letter.
    renumber_pictures(fresh, before);
    for (std::size_t t = 0; t < kept.tasks.size(); ++t) {
        EXPECT_EQ(fresh.tasks[t].question, kept.tasks[t].question);
        EXPECT_EQ(fresh.tasks[t].expression, kept.tasks[t].expression);
        EXPECT_EQ(fresh.tasks[t].options, kept.tasks[t].options);
    }
}

TEST_F(PressSeries, AnUnseededPressReportsTheSeedThatBuildsItAgain) {
    PressRequest r = reference_request(3, 2);
    // With no seed in the request the press picks one itself.
    r.seed.reset();
    std::filesystem::path work = dir.path() / "clock";
    std::filesystem::create_directories(work / "ImageF");
    HtmlDocuments html(work, canvas);
    PressOutcome outcome = press_series(r, work, {&html});
    ASSERT_EQ(outcome.refusal, "");
    // The reported seed goes into the same request, and the second press must repeat each file of
    // the first byte for byte.
    r.seed = outcome.seed;
    EXPECT_EQ(pressed(r, "again"), files_of(work));
}

TEST_F(PressSeries, ARefusedVariantKeepsTheOnesBeforeItWholeOnAnyNumberOfThreads) {
    // One of two tasks per variant; task 2 has no "=", so a variant that draws it is refused.
    const std::string line =
        "%a=2;as=1;b=-6;bs=1;c=1;cs=1;d=1;ds=1;e=1;es=1;f=1;fs=1;fz=1;g=1;gs=1;gz=1;\r\n";
    // The two tasks are alike but for the missing "=" in task 2, so the refusal can come from
    // nothing else.
    std::filesystem::path block = dir.write("b.zbk", cp("Проверка|2\r\n"
                                                        "1\r\n!Решите уравнение:\r\n#пр\r\n&ax+b=0\r\n" +
                                                        line +
                                                        "$kv_urv n c n n 1\r\n%nd\r\n"
                                                        "2\r\n!Решите уравнение:\r\n#пр\r\n&ax+b\r\n" +
                                                        line + "$kv_urv n c n n 1\r\n%nd\r\nend\r\n"));
    std::map<std::string, std::string> first;
    // -1 marks that no run has been recorded yet; 0 would not do, as a press may write no variant
    // at all.
    int written = -1;
    for (int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        PressRequest r;
        ProjectBlock b;
        b.path = cp(block.string());
        b.selected[0] = b.selected[1] = true;
        // One of the two selected tasks is drawn for each variant, so the series can run well for
        // a while before it meets task 2.
        b.one_of = true;
        r.blocks = {b};
        r.count = 12;
        r.seed = 3;
        r.jobs = jobs;
        std::filesystem::path work = dir.path() / ("refused" + std::to_string(jobs));
        std::filesystem::create_directories(work / "ImageF");
        HtmlDocuments html(work, canvas);
        Keep keep;
        PressOutcome outcome = press_series(r, work, {&html, &keep});
        EXPECT_NE(outcome.refusal.find("task 2"), std::string::npos) << outcome.refusal;
        EXPECT_LT(outcome.variants_written, 12);
        // The sinks see the variants before the refused one and none after it, even if another
        // thread had already built a later one.
        EXPECT_EQ(keep.variants.size(), static_cast<std::size_t>(outcome.variants_written));
        std::map<std::string, std::string> files = files_of(work);
        // These tasks draw no pictures, so there is one file for each written variant. One file
        // more would be a leftover of the refused variant.
        EXPECT_EQ(files.size(), static_cast<std::size_t>(outcome.variants_written));
        // The run on one thread sets the standard; the run on four must stop at the same variant
        // with the same files.
        if (written < 0) {
            written = outcome.variants_written;
            first = files;
        } else {
            EXPECT_EQ(outcome.variants_written, written);
            EXPECT_TRUE(files == first);
        }
    }
}

TEST_F(PressSeries, AVariantOfSkippedKindsOnlyIsWrittenWithAWarning) {
    std::filesystem::path block = dir.write(
        "ner.zbk", cp("Неравенства|1\r\n"
                      "1\r\n!Решите неравенство:\r\n&ax+b]0\r\n"
                      "%a=2;as=1;b=-6;bs=1;c=1;cs=1;d=1;ds=1;e=1;es=1;f=1;fs=1;fz=1;g=1;gs=1;gz=1;\r\n"
                      "$kv_ner n c n n 1\r\n%nd\r\n"
                      "end\r\n"));
    PressRequest r;
    ProjectBlock b;
    b.path = cp(block.string());
    b.selected[0] = true;
    r.blocks = {b};
    r.count = 2;
    r.seed = 1;
    std::filesystem::path work = dir.path() / "skipped";
    std::filesystem::create_directories(work / "ImageF");
    HtmlDocuments html(work, canvas);
    PressOutcome outcome = press_series(r, work, {&html});
    EXPECT_EQ(outcome.refusal, "");
    // A task of a skipped kind does not refuse the press: the variants are still written and
    // counted.
    EXPECT_EQ(outcome.variants_written, 2);
    // Both variants are without a task, yet the press gives a single warning.
    ASSERT_EQ(outcome.warnings.size(), 1u);
    EXPECT_NE(outcome.warnings[0].find("holds no task"), std::string::npos) << outcome.warnings[0];
}

TEST_F(PressSeries, ASecondPressIntoAFolderInUseIsRefusedAndWritesNothing) {
    std::filesystem::path work = dir.path() / "busy";
    std::filesystem::create_directories(work / "ImageF");
    PressOutcome outcome;
    {
        // The lock is held only to the end of this block, so the press inside meets a folder in
        // use and the one after it does not.
        FolderLock other(work); // the window's press, or another command line
        HtmlDocuments html(work, canvas);
        outcome = press_series(reference_request(2, 1), work, {&html});
    }
    EXPECT_NE(outcome.refusal.find("is in use by another press"), std::string::npos) << outcome.refusal;
    EXPECT_EQ(outcome.variants_written, 0);
    // Neither the refused press nor the creation of its HtmlDocuments may leave a file behind, and
    // the released lock leaves none either.
    EXPECT_TRUE(files_of(work).empty());
    // Once the other press is over, the folder takes the press.
    EXPECT_EQ(pressed(reference_request(2, 1), "busy").count("kro2.html"), 1u);
}

TEST_F(PressSeries, TheKeyNamesItsOptionsInTheOrderTheWordingFixes) {
    PressRequest r;
    ProjectBlock b;
    b.path = cp((std::filesystem::path(VARITASK_DATA) / "blocks" / "kvadratnye.zbk").string());
    b.selected.fill(true);
    r.blocks = {b};
    r.count = 4;
    r.seed = 8;
    Keep keep;
    std::filesystem::path work = dir.path() / "keys";
    std::filesystem::create_directories(work / "ImageF");
    ASSERT_EQ(press_series(r, work, {&keep}).refusal, "");
    int ordered = 0;
    for (const Variant &v : keep.variants)
        for (const VariantTask &t : v.tasks) {
            if (!t.written || t.option_mode == OptionMode::none)
                continue;
            SCOPED_TRACE("task " + std::to_string(t.task));
            std::string letters;
            for (std::size_t k : t.keyed_options) {
                ASSERT_LT(k, t.options.size());
                letters += static_cast<char>('A' + k);
            }
            EXPECT_EQ(letters, t.key);
            EXPECT_EQ(t.keyed_options.size(),
                      t.option_mode == OptionMode::two_letters && t.key.size() == 2 ? 2u : 1u);
            if (t.keyed_in_order) {
                ++ordered;
                EXPECT_EQ(t.asked.kind, AskedAnswer::Kind::ordered);
                EXPECT_EQ(t.asked.labels.size(), 2u);
            }
        }
    EXPECT_GT(ordered, 0) << "the block asks for roots in a fixed order";
}

} // namespace
} // namespace varitask::testing
