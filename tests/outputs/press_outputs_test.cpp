// The one press set-up of the command line and the window: what it refuses before a variant is
// written, the order of its sinks, and what it records after the commit.
#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/refused.h"
#include "outputs/press_outputs.h"
#include "platform/gui_app.h"
#include "store/series_store.h"
#include "variants/press.h"

#include <gtest/gtest.h>

namespace varitask::testing {
namespace {

PressRequest two_variants() {
    PressRequest request;
    ProjectBlock b;
    b.path = cp((std::filesystem::path(VARITASK_DATA) / "blocks" / "kvadratnye.zbk").string());
    for (int t = 0; t < 3; ++t)
        b.selected[static_cast<std::size_t>(t)] = true;
    request.blocks.push_back(b);
    request.date = "21.12.2005";
    request.count = 2;
    request.seed = 5;
    return request;
}

TEST(PressOutputs, TwoOutputsOfOneFileAreRefusedBeforeAnyIsCreated) {
    TempDir dir;
    struct Case {
        OutputsAsked asked;
        const char *says;
    };
    OutputsAsked csv_is_key;
    csv_is_key.pdf = dir.path() / "s.pdf";
    csv_is_key.key_csv = dir.path() / "s_otv.pdf";
    OutputsAsked store_is_bank;
    store_is_bank.moodle = dir.path() / "s.xml";
    store_is_bank.series = dir.path() / "." / "s.xml";
    store_is_bank.moodle_name = "--moodle";
    store_is_bank.series_name = "--series";
    const Case cases[] = {
        {csv_is_key, "pdf (its key) and key csv name the same file"},
        {store_is_bank, "--moodle and --series name the same file"},
    };
    for (const Case &c : cases) {
        try {
            PressOutputs outputs(c.asked, two_variants(), StorePlan{});
            ADD_FAILURE() << "not refused: " << c.says;
        } catch (const Refused &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.says;
    }
}

TEST(PressOutputs, TheStoreComesFirstAndLearnsWhereTheSheetsAre) {
    ensure_gui_application();
    TempDir dir;
    std::filesystem::path work = dir.path() / "work";
    std::filesystem::create_directories(work / "ImageF");
    OutputsAsked asked;
    asked.pdf = dir.path() / "s.pdf";
    asked.sheets = true;
    asked.key_csv = dir.path() / "s.csv";
    asked.series = dir.path() / "s.vtseries";
    PressRequest request = two_variants();
    StorePlan plan = continue_series(asked, request, std::nullopt);
    EXPECT_FALSE(plan.exists);
    {
        PressOutputs outputs(asked, request, plan);
        std::vector<SeriesSink *> sinks = outputs.sinks();
        ASSERT_EQ(sinks.size(), 3u); // the store, the PDF, the CSV
        EXPECT_NE(dynamic_cast<StoreSink *>(sinks[0]), nullptr);
        PressOutcome outcome = press_series(request, work, sinks);
        ASSERT_EQ(outcome.refusal, "");
        outputs.after_commit();
    }
    SeriesStore store = SeriesStore::open(asked.series);
    EXPECT_EQ(store.summary().variants, 2);
    EXPECT_EQ(store.summary().sheets, std::filesystem::absolute(asked.pdf).string());
    EXPECT_TRUE(std::filesystem::exists(asked.key_csv));

    // The store asked for again continues its series: its next number and its own seed.
    PressRequest again = two_variants();
    again.seed = std::nullopt;
    plan = continue_series(asked, again, std::nullopt);
    EXPECT_TRUE(plan.exists);
    EXPECT_EQ(again.first, 3);
    EXPECT_EQ(again.seed, std::optional<std::uint64_t>(5));
}

} // namespace
} // namespace varitask::testing
