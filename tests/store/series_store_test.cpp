// The series store: what a press leaves in it, how a later press continues it, and what it refuses.
#include "../kept_variants.h"
#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/refused.h"
#include "platform/canvas_qt.h"
#include "store/series_store.h"
#include "variants/build_variant.h"
#include "variants/press.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

namespace varitask::testing {
namespace {

const std::filesystem::path reference =
    std::filesystem::path(VARITASK_FIXTURES) / "variants" / "reference.zbk";

// Requests made here differ only in their count, which is not part of what identifies a series: a
// store made with one count accepts a press with another. A changed date, by contrast, makes it a
// different series.
PressRequest reference_request(int count) {
    PressRequest r;
    ProjectBlock b;
    b.path = cp(reference.string());
    for (int t = 0; t < 11; ++t)
        b.selected[static_cast<std::size_t>(t)] = true;
    r.blocks = {b};
    r.date = "21.12.2005";
    r.count = count;
    r.seed = 42;
    r.jobs = 2;
    return r;
}

/// A sink that refuses the variant numbered `at`.
class FailAt final : public SeriesSink {
public:
    explicit FailAt(int at) : at_(at) {}
    // Throwing here stands for an output that fails in the middle of a press. Variants with lower
    // numbers have passed through by then.
    void add(const Variant &v) override {
        if (static_cast<int>(v.nom_file) == at_)
            throw Refused("the disk is full");
    }
    void complete() override {}
    std::vector<std::filesystem::path> commit() override { return {}; }

private:
    int at_;
};

class Store : public ::testing::Test {
protected:
    // The tests hand `work` straight to press_series and not through working_folder, so the ImageF
    // subfolder has to be made here.
    void SetUp() override { std::filesystem::create_directories(work / "ImageF"); }

    /// Presses the request into the store as `varitask build --series` does.
    PressOutcome press(PressRequest r, const std::filesystem::path &file, std::vector<SeriesSink *> more = {},
                       std::optional<int> start = {}, std::optional<std::uint64_t> seed = {}) {
        // The plan comes first because it settles where the series goes on and with which seed,
        // and refuses a request that does not fit the store. An explicit `seed` wins over the one
        // in the request; when both are empty, an existing store supplies its own.
        StorePlan plan = plan_store(file, r, start, seed ? seed : r.seed);
        // The planned values go back into the request, so that the variants are built with the
        // same numbers and seed that the store is told about.
        r.first = plan.first;
        r.seed = plan.seed;
        StoreSink store(file, r, *r.seed, plan.exists);
        // The store stands last, so a sink from `more` can refuse a variant before the store
        // receives it. ARefusedPressLeavesNoNewStoreAndKeepsTheVariantsItWrote depends on this
        // order.
        std::vector<SeriesSink *> sinks{&keep};
        sinks.insert(sinks.end(), more.begin(), more.end());
        sinks.push_back(&store);
        return press_series(r, work, sinks);
    }

    // `work` and `file` are initialised from `dir`, and members are initialised in the order of
    // declaration, so `dir` must stay above them.
    TempDir dir;
    std::filesystem::path work = dir.path() / "work";
    std::filesystem::path file = dir.path() / "series.vtseries";
    Keep keep;
};

TEST_F(Store, APressLeavesEveryVariantWithItsKeysAndTheStoreReopens) {
    ASSERT_EQ(press(reference_request(3), file).refusal, "");
    SeriesStore store = SeriesStore::open(file);
    SeriesStore::Summary s = store.summary();
    EXPECT_EQ(s.variants, 3);
    EXPECT_EQ(s.first, 1);
    EXPECT_EQ(s.last, 3);
    EXPECT_EQ(s.seed, 42u);
    EXPECT_EQ(s.id.size(), 8u);
    EXPECT_EQ(s.id, series_id(reference_request(3), 42));
    EXPECT_EQ(s.date, "21.12.2005");
    ASSERT_EQ(keep.variants.size(), 3u);
    for (const Variant &v : keep.variants) {
        std::vector<SeriesStore::Task> tasks = store.tasks(static_cast<int>(v.nom_file));
        std::vector<const VariantTask *> written;
        // The store holds only tasks marked as written, so the others are filtered out first;
        // otherwise the two lists would not line up by index.
        for (const VariantTask &t : v.tasks)
            if (t.written)
                written.push_back(&t);
        // This has to be an ASSERT: the loop indexes `written` by the size of `tasks`.
        ASSERT_EQ(tasks.size(), written.size());
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            SCOPED_TRACE("variant " + v.number_text + ", task " + std::to_string(tasks[i].number));
            EXPECT_EQ(tasks[i].number, written[i]->number);
            // Variants carry their text in cp1251 and the store returns UTF-8, so the expected
            // text is converted before comparing.
            EXPECT_EQ(tasks[i].key, to_utf8(written[i]->key));
            EXPECT_EQ(tasks[i].options.size(), written[i]->options.size());
            EXPECT_EQ(tasks[i].keyed.size(), written[i]->keyed_options.size());
            EXPECT_EQ(tasks[i].answer, to_utf8(asked_answer_text(written[i]->asked)));
            EXPECT_FALSE(tasks[i].answer.empty());
        }
    }
}

TEST_F(Store, ALaterPressOfTheSameRequestContinuesTheSeries) {
    ASSERT_EQ(press(reference_request(2), file).refusal, "");
    std::vector<Variant> first = keep.variants;
    // The same Keep object serves both presses, so it is emptied to leave only the variants of the
    // second.
    keep.variants.clear();
    // No --start, no --seed: the store's own next number and seed.
    PressRequest again = reference_request(3);
    // reference_request sets seed 42, which would hide whether the seed was really taken from the
    // store.
    again.seed.reset();
    ASSERT_EQ(press(again, file).refusal, "");
    ASSERT_EQ(keep.variants.size(), 3u);
    // The store holds variants 1 and 2, so a press of three more makes 3, 4 and 5.
    EXPECT_EQ(keep.variants.front().nom_file, 3);
    SeriesStore::Summary s = SeriesStore::open(file).summary();
    EXPECT_EQ(s.variants, 5);
    EXPECT_EQ(s.last, 5);

    // The continued series is the series: variant 3 as a press of 5 would have built it.
    Variant whole = build_variant(reference_request(5), 42, 3, work);
    // Built directly with seed 42 and number 3, the variant must have the same keys as the
    // continued one: the point at which the series was split into presses must not matter.
    ASSERT_EQ(whole.tasks.size(), keep.variants.front().tasks.size());
    for (std::size_t t = 0; t < whole.tasks.size(); ++t)
        EXPECT_EQ(whole.tasks[t].key, keep.variants.front().tasks[t].key);
}

/// The bytes of a file, to see that a refusal left it as it was.
std::string bytes_of(const std::filesystem::path &file) {
    std::error_code ec;
    // The marker stands for a missing file, so a refusal that creates one, even an empty one,
    // shows up as a difference.
    return std::filesystem::exists(file, ec) ? TempDir::read(file) : std::string("(none)");
}

TEST_F(Store, RefusalsNameTheStoreAndLeaveItAsItWas) {
    ASSERT_EQ(press(reference_request(2), file).refusal, "");
    // These bytes also supply the truncated store below: the first 100 are just the SQLite file
    // header, so that file starts like a database but has no pages behind it.
    const std::string made = bytes_of(file);

    auto write = [&](const std::string &name, const std::string &content) {
        std::filesystem::path p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    };
    // Makes a valid SQLite database without the tables of a series store, so the refusal must come
    // from looking at the contents and not from a failed open.
    auto sqlite_file = [&](const std::string &name, const char *sql) {
        std::filesystem::path p = dir.path() / name;
        sqlite3 *db = nullptr;
        sqlite3_open(p.c_str(), &db);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    };
    std::filesystem::path copy = dir.path() / "copy.vtseries";
    // The version is changed in a copy, because the other cases and the last check still need the
    // store as it was made.
    std::filesystem::copy_file(file, copy);
    sqlite3 *db = nullptr;
    sqlite3_open(copy.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    PressRequest other_date = reference_request(1);
    other_date.date = "01.09.2026";
    // An empty start or seed leaves the choice to plan_store. The store holds variants 1 and 2 of
    // seed 42, so start 7 would leave a gap after 3, and seed 43 contradicts the stored one.
    struct Case {
        const char *name;
        std::filesystem::path file;
        PressRequest request;
        std::optional<int> start;
        std::optional<std::uint64_t> seed;
        const char *message;
    } cases[] = {
        {"another request", file, other_date, {}, {}, "holds another series"},
        {"another seed", file, reference_request(1), {}, 43, "holds the series of seed 42, not 43"},
        {"a start that skips variants", file, reference_request(1), 7, {}, "continues at variant 3, not 7"},
        {"not a database",
         write("notes.vtseries", "Задание 1: x = 3\n"),
         reference_request(1),
         {},
         {},
         "is not a series store or is damaged"},
        {"a truncated store",
         write("cut.vtseries", made.substr(0, 100)),
         reference_request(1),
         {},
         {},
         "is not a series store or is damaged"},
        {"another program's database",
         sqlite_file("other.vtseries", "CREATE TABLE t (x)"),
         reference_request(1),
         {},
         {},
         "is not a series store of this program"},
        {"a newer schema",
         copy,
         reference_request(1),
         {},
         {},
         "has schema version 7; this program reads version 1"},
        {"an unwritable path",
         dir.path() / "missing" / "s.vtseries",
         reference_request(1),
         {},
         {},
         "cannot be created: the folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string before = bytes_of(c.file);
        try {
            // Only the plan is called, with no StoreSink: the refusal has to come before anything
            // is opened for writing.
            plan_store(c.file, c.request, c.start, c.seed);
            ADD_FAILURE() << "not refused";
        } catch (const Refused &refused) {
            EXPECT_NE(std::string(refused.what()).find(c.message), std::string::npos) << refused.what();
            // The message must also name the file, since the reason alone would not tell the user
            // which store is meant.
            EXPECT_NE(std::string(refused.what()).find(c.file.filename().string()), std::string::npos)
                << refused.what();
        }
        EXPECT_EQ(bytes_of(c.file), before);
    }
    EXPECT_EQ(SeriesStore::open(file).summary().variants, 2);
}

TEST_F(Store, ARefusedPressLeavesNoNewStoreAndKeepsTheVariantsItWrote) {
    // With the very first variant refused the store receives none, so no file may be left behind.
    FailAt first(1);
    EXPECT_NE(press(reference_request(3), file, {&first}).refusal, "");
    EXPECT_FALSE(std::filesystem::exists(file));
    // SQLite keeps its write-ahead log beside the database under this name, so it could remain
    // even when the database is gone.
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));

    // The same path is used again, which works because the first press left nothing there. Of five
    // variants the third is refused, so 1 and 2 stay in the store and a later press could go on
    // from 3.
    FailAt third(3);
    EXPECT_NE(press(reference_request(5), file, {&third}).refusal, "");
    SeriesStore::Summary s = SeriesStore::open(file).summary();
    EXPECT_EQ(s.variants, 2) << "the variants handed on before the refusal";
    EXPECT_EQ(s.last, 2);
}

TEST_F(Store, EachOptionKeepsItsLineAndAStoreWithoutTheLinesReadsAsBefore) {
    ASSERT_EQ(press(reference_request(2), file).refusal, "");
    int keyed = 0;
    {
        SeriesStore store = SeriesStore::open(file);
        for (const Variant &v : keep.variants)
            for (const SeriesStore::Task &t : store.tasks(static_cast<int>(v.nom_file))) {
                SCOPED_TRACE("variant " + v.number_text + ", task " + std::to_string(t.number));
                const VariantTask &built = v.tasks[static_cast<std::size_t>(t.number - 1)];
                ASSERT_EQ(t.option_rules.size(), built.option_rules.size());
                for (std::size_t k = 0; k < t.option_rules.size(); ++k)
                    EXPECT_EQ(t.option_rules[k], to_utf8(built.option_rules[k]));
                // The letter the key names is the option made from the answer's line.
                if (!t.keyed.empty() && !t.option_rules.empty()) {
                    ++keyed;
                    EXPECT_NE(t.option_rules[static_cast<std::size_t>(t.keyed[0])].find("пр"),
                              std::string::npos);
                }
            }
    }
    EXPECT_GT(keyed, 0);

    // A store written before the lines were kept: no such table. It reads as before, and a press
    // that continues it keeps the lines of its new variants.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE option_rules", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    for (const SeriesStore::Task &t : SeriesStore::open(file).tasks(1))
        EXPECT_TRUE(t.option_rules.empty());
    PressRequest again = reference_request(1);
    again.seed.reset();
    ASSERT_EQ(press(again, file).refusal, "");
    SeriesStore store = SeriesStore::open(file);
    bool any = false;
    for (const SeriesStore::Task &t : store.tasks(3))
        any = any || !t.option_rules.empty();
    EXPECT_TRUE(any);
    for (const SeriesStore::Task &t : store.tasks(2))
        EXPECT_TRUE(t.option_rules.empty());
}

TEST_F(Store, ASettingIsKeptAndReplaced) {
    ASSERT_EQ(press(reference_request(1), file).refusal, "");
    EXPECT_FALSE(SeriesStore::open(file).setting("marks").has_value());
    SeriesStore::open(file).set_setting("marks", "3:50,4:70,5:85");
    SeriesStore::open(file).set_setting("marks", "3:40,4:60,5:80");
    EXPECT_EQ(SeriesStore::open(file).setting("marks"), std::optional<std::string>("3:40,4:60,5:80"));
    EXPECT_FALSE(SeriesStore::open(file).setting("other").has_value());
}

} // namespace
} // namespace varitask::testing
