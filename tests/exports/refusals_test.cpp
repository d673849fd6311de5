#include "exports/background_export.h"
#include "exports/csv_key_export.h"
#include "exports/moodle_export.h"
#include "exports/pdf_export.h"

#include "core/refused.h"
#include "failing_export.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace varitask {
namespace {

using Factory = std::function<std::unique_ptr<SeriesSink>(const std::filesystem::path &)>;

/// Each export as it is and on a thread of its own: both keep the same promises.
const std::vector<std::pair<std::string, Factory>> &factories() {
    // Built once, on the first call. The plain exports come first and their background twins
    // follow in the same order; shown() relies on these two halves.
    static const std::vector<std::pair<std::string, Factory>> all = [] {
        std::vector<std::pair<std::string, Factory>> plain{
            {"pdf", [](const std::filesystem::path &f) { return pdf_export(f); }},
            {"xml", [](const std::filesystem::path &f) { return moodle_export(f, "p"); }},
            {"csv", [](const std::filesystem::path &f) { return csv_key_export(f); }},
        };
        std::vector<std::pair<std::string, Factory>> both = plain;
        // Each wrapper keeps its own copy of make, because plain is gone once the list is built.
        for (const auto &[ext, make] : plain)
            both.emplace_back(ext,
                              [make](const std::filesystem::path &f) { return background_export(make(f)); });
        return both;
    }();
    return all;
}

/// The trace of the i-th factory.
std::string shown(std::size_t i) {
    // With six factories, indexes 3 to 5 are the background half: 4 gives "xml in the background".
    return factories()[i].first + (i >= factories().size() / 2 ? " in the background" : "");
}

TEST(ExportRefusals, AnUnwritablePathIsRefusedBeforeAnythingIsWritten) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder.out");
    for (std::size_t i = 0; i < factories().size(); ++i) {
        const auto &[ext, make] = factories()[i];
        SCOPED_TRACE(shown(i));
        for (const std::filesystem::path &file :
             {dir.path() / "missing" / ("x." + ext), dir.path() / "folder.out"}) {
            SCOPED_TRACE(file.string());
            try {
                // The refusal must come from the making itself, before any add. A background
                // export has its inner one made on the calling thread, so that throw reaches this
                // catch directly.
                make(file);
                ADD_FAILURE() << "not refused";
            } catch (const Refused &r) {
                EXPECT_NE(std::string(r.what()).find(file.string()), std::string::npos) << r.what();
            }
        }
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder.out"});
}

TEST(ExportRefusals, AnExportDroppedUnfinishedLeavesTheOldFilesAsTheyWere) {
    for (std::size_t i = 0; i < factories().size(); ++i) {
        const auto &[ext, make] = factories()[i];
        SCOPED_TRACE(shown(i));
        testing::TempDir dir;
        std::filesystem::path file = dir.path() / ("old." + ext);
        std::ofstream(file) << "old";
        {
            // The inner block destroys the export without a finish, so the checks below see the
            // folder after its destructor has run.
            auto e = make(file);
            e->add(testing::fixture_variant(1));
        }
        EXPECT_EQ(testing::TempDir::read(file), "old");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"old." + ext});
    }
}

TEST(ExportRefusals, AnExportOfNoVariantIsRefused) {
    for (std::size_t i = 0; i < factories().size(); ++i) {
        const auto &[ext, make] = factories()[i];
        SCOPED_TRACE(shown(i));
        testing::TempDir dir;
        auto e = make(dir.path() / ("x." + ext));
        EXPECT_THROW(e->finish(), Refused);
        e.reset();
        EXPECT_TRUE(dir.names().empty());
    }
}

TEST(ExportRefusals, AFinishedExportReplacesTheOldFile) {
    for (std::size_t i = 0; i < factories().size(); ++i) {
        const auto &[ext, make] = factories()[i];
        SCOPED_TRACE(shown(i));
        testing::TempDir dir;
        std::filesystem::path file = dir.path() / ("x." + ext);
        std::ofstream(file) << "old";
        auto e = make(file);
        e->add(testing::fixture_variant(1));
        e->finish();
        EXPECT_NE(testing::TempDir::read(file), "old");
        std::vector<std::string> expected{"x." + ext};
        // The PDF export leaves a second file beside the first; the vectors compare in order, so
        // x.pdf must be listed before x_otv.pdf.
        if (ext == "pdf")
            expected.push_back("x_otv.pdf");
        EXPECT_EQ(dir.names(), expected);
    }
}

/// Files may grow to `bytes` only while it lives; a longer write fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process; ignored, it lets the write return an error instead.
        // This comes before the limit is set, so no write can meet the limit with the default
        // action.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes; the hard one stays as read, so the destructor can raise the
        // soft one again without privileges.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST(ExportRefusals, AWriteFailureIsRefusedWithThePathAndNoExportOfTheSeriesIsRenamed) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "as they are");
        testing::TempDir dir;
        std::vector<std::unique_ptr<SeriesSink>> exports;
        exports.push_back(csv_key_export(dir.path() / "key.csv"));
        exports.push_back(moodle_export(dir.path() / "bank.xml", "p"));
        exports.push_back(pdf_export(dir.path() / "series.pdf"));
        if (background)
            exports = in_background(std::move(exports));
        try {
            FileSizeLimit limit(8000); // the key fits, the bank and the PDF do not
            for (int n = 1; n <= 3; ++n)
                for (auto &e : exports)
                    e->add(testing::fixture_variant(n));
            finish_all(exports);
            ADD_FAILURE() << "not refused";
        } catch (const Refused &r) {
            std::string message = r.what();
            EXPECT_TRUE(message.find("bank.xml") != std::string::npos ||
                        message.find("series.pdf") != std::string::npos)
                << message;
        }
        exports.clear();
        EXPECT_TRUE(dir.names().empty());
    }
}

TEST(ExportRefusals, AFailureOnTheWorkerRefusesTheNextAddAndTheCompletion) {
    testing::TempDir dir;
    std::filesystem::path file = dir.path() / "key.csv";
    auto e = background_export(std::make_unique<testing::FailingExport>(file, 2));
    int refused_at = 0;
    std::string message;
    for (int n = 1; n <= 20 && refused_at == 0; ++n) {
        try {
            e->add(testing::fixture_variant(n));
        } catch (const Refused &r) {
            refused_at = n;
            message = r.what();
        }
    }
    // Variant 2 fails on the worker; a few more may be queued before its failure is seen, never
    // more than the queue holds.
    EXPECT_GT(refused_at, 2);
    EXPECT_LE(refused_at, 8);
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    // The refused add reports the variant that failed on the worker, not the one being added.
    EXPECT_NE(message.find("variant 2"), std::string::npos) << message;
    // The failure lasts: having been reported by an add, it must still stop both closing steps.
    EXPECT_THROW(e->complete(), Refused);
    EXPECT_THROW(e->commit(), Refused);
    e.reset();
    EXPECT_TRUE(dir.names().empty());
}

} // namespace
} // namespace varitask
