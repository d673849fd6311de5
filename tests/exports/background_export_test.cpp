// The exports on threads of their own: the same files as written beside the press, and a failure
// on a worker refuses the press in its own thread.
#include "../window/press_fixture.h"
#include "exports/background_export.h"
#include "exports/csv_key_export.h"
#include "exports/moodle_export.h"
#include "exports/pdf_export.h"
#include "failing_export.h"
#include "tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>

namespace varitask {
namespace {

/// A PDF with the moment of its making left out.
std::string timeless(const std::string &pdf) {
    // The match runs from the key to the first closing bracket, so only the moment goes and the
    // rest stays byte for byte. Two PDFs made a second apart then compare equal. Being static, the
    // expression is compiled once for all calls.
    static const std::regex moment(R"(/CreationDate \(D:[^)]*\))");
    return std::regex_replace(pdf, moment, "/CreationDate ()");
}

/// Exports whose completing waits until every one of them is completing: they complete only when
/// they are completed at once (a wait of one after another runs out and refuses).
struct Meeting {
    std::mutex mutex;
    std::condition_variable arrived;
    int completing = 0, expected = 0;
};

class MeetingExport final : public SeriesSink {
public:
    explicit MeetingExport(Meeting &meeting) : meeting_(meeting) {}
    void add(const Variant &) override {}
    void complete() override {
        std::unique_lock lock(meeting_.mutex);
        ++meeting_.completing;
        meeting_.arrived.notify_all();
        if (!meeting_.arrived.wait_for(lock, std::chrono::seconds(10),
                                       [&] { return meeting_.completing == meeting_.expected; }))
            throw Refused("an export was completed alone");
    }
    std::vector<std::filesystem::path> commit() override { return {}; }

private:
    Meeting &meeting_;
};

class BackgroundExport : public testing::PressTest {
protected:
    // The base is set up first, because add_block and the form in s belong to it.
    void SetUp() override {
        PressTest::SetUp();
        add_block(std::filesystem::path(VARITASK_FIXTURES) / "variants" / "reference.zbk",
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        s.form.Check4.ticked = true;
        // The number of variants to press: the first test expects 6 written, and the second raises
        // it to 12.
        s.form.Text5.caption = "6";
    }

    std::vector<std::unique_ptr<SeriesSink>> exports_into(const std::filesystem::path &folder) {
        std::filesystem::create_directories(folder);
        std::vector<std::unique_ptr<SeriesSink>> exports;
        exports.push_back(pdf_export(folder / "series.pdf"));
        exports.push_back(moodle_export(folder / "bank.xml", cp("Все виды")));
        exports.push_back(csv_key_export(folder / "key.csv"));
        return exports;
    }
};

TEST_F(BackgroundExport, ASeededSeriesGivesTheSameFilesAsWrittenBesideThePress) {
    // One press feeds both sets, so the workers also draw while this thread draws its own PDF.
    std::filesystem::path plain_dir = dir.path() / "plain", background_dir = dir.path() / "background";
    auto plain = exports_into(plain_dir);
    auto background = in_background(exports_into(background_dir));
    WindowPress how;
    for (auto &e : background)
        how.exports.push_back(e.get());
    for (auto &e : plain)
        how.exports.push_back(e.get());
    PressOutcome result = press(how);
    ASSERT_EQ(result.refusal, "");
    ASSERT_EQ(result.variants_written, 6);
    // Four files for each of the two sets.
    EXPECT_EQ(result.exported.size(), 8u);

    for (const char *name : {"bank.xml", "key.csv"}) {
        SCOPED_TRACE(name);
        std::string expected = testing::TempDir::read(plain_dir / name);
        // Two missing or empty files would compare equal, so the expected one must hold something.
        ASSERT_FALSE(expected.empty());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files.
        EXPECT_TRUE(expected == testing::TempDir::read(background_dir / name));
    }
    for (const char *name : {"series.pdf", "series_otv.pdf"}) {
        SCOPED_TRACE(name);
        std::string expected = timeless(testing::TempDir::read(plain_dir / name));
        ASSERT_GT(expected.size(), 1000u);
        EXPECT_TRUE(expected == timeless(testing::TempDir::read(background_dir / name)));
    }
}

TEST_F(BackgroundExport, AFailureOnTheWorkerRefusesThePressAndLeavesNoExport) {
    s.form.Text5.caption = "12";
    std::filesystem::path out = dir.path() / "exports";
    std::vector<std::unique_ptr<SeriesSink>> exports = exports_into(out);
    exports.push_back(std::make_unique<testing::FailingExport>(out / "failing.csv", 2));
    exports = in_background(std::move(exports));
    WindowPress how;
    for (auto &e : exports)
        how.exports.push_back(e.get());
    PressOutcome result = press(how);
    EXPECT_NE(result.refusal.find("failing.csv cannot be written: variant 2"), std::string::npos)
        << result.refusal;
    EXPECT_LT(result.variants_written, 12);
    exports.clear();
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// Every export waits for its disk beside the others, by itself and as the sinks of a press.
TEST_F(BackgroundExport, EveryExportIsCompletedAtOnce) {
    s.form.Text5.caption = "2";
    for (bool in_press : {false, true}) {
        SCOPED_TRACE(in_press ? "in a press" : "by finish_all");
        Meeting meeting;
        meeting.expected = 3;
        std::vector<std::unique_ptr<SeriesSink>> exports;
        for (int i = 0; i < meeting.expected; ++i)
            exports.push_back(std::make_unique<MeetingExport>(meeting));
        exports = in_background(std::move(exports));
        if (in_press) {
            WindowPress how;
            for (auto &e : exports)
                how.exports.push_back(e.get());
            EXPECT_EQ(press(how).refusal, "");
        } else {
            EXPECT_NO_THROW(finish_all(exports));
        }
        EXPECT_EQ(meeting.completing, meeting.expected);
    }
}

} // namespace
} // namespace varitask
