// The grading tables of the store as a damaged store shows them: refused with the file named.
#include "../tasks/temp_dir.h"
#include "core/refused.h"
#include "store/series_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace varitask::testing {
namespace {

TEST(GradingStore, ADamagedSeedIsRefusedNotACrash) {
    TempDir dir;
    std::filesystem::path file = dir.path() / "s.vtseries";
    PressRequest r;
    { SeriesStore::create(file, r, 5); }
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "UPDATE series SET seed = 'forty-two'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    SeriesStore store = SeriesStore::open(file);
    try {
        store.summary();
        FAIL() << "a damaged seed is refused";
    } catch (const Refused &e) {
        EXPECT_NE(std::string(e.what()).find("s.vtseries is damaged: its series seed \"forty-two\""),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(store.first_sheet()) << "a store with no sheets has none to grade";
    EXPECT_TRUE(store.pages().empty());
}

// A store graded before pages said what identified them: its pages read with nothing said, and
// grading into it again keeps them and says it of the new ones.
TEST(GradingStore, PagesOfAnOlderStoreReadWithoutWhatIdentifiedThem) {
    TempDir dir;
    std::filesystem::path file = dir.path() / "s.vtseries";
    PressRequest r;
    { SeriesStore::create(file, r, 5); }
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const char *older = R"(
CREATE TABLE scans (id INTEGER PRIMARY KEY, hash TEXT NOT NULL UNIQUE, file TEXT NOT NULL);
CREATE TABLE pages (
    scan INTEGER NOT NULL REFERENCES scans(id), page INTEGER NOT NULL, variant INTEGER NOT NULL,
    sheet_page INTEGER NOT NULL, rotation INTEGER NOT NULL, note TEXT NOT NULL, graded TEXT NOT NULL,
    boxes INTEGER NOT NULL, PRIMARY KEY (scan, page));
CREATE TABLE readings (
    scan INTEGER NOT NULL, page INTEGER NOT NULL, task TEXT NOT NULL, option TEXT NOT NULL,
    darkness REAL NOT NULL, state TEXT NOT NULL CHECK (state IN ('ticked', 'blank', 'flagged')),
    PRIMARY KEY (scan, page, task, option));
CREATE TABLE corrections (
    variant INTEGER NOT NULL, task TEXT NOT NULL, value TEXT NOT NULL, made TEXT NOT NULL,
    PRIMARY KEY (variant, task));
INSERT INTO scans VALUES (1, 'aaaa', 'old.png');
INSERT INTO pages VALUES (1, 1, 2, 1, 0, '', '2026-12-01T10:00:00Z', 1);
INSERT INTO readings VALUES (1, 1, '1', 'A', 0.8, 'ticked');
)";
    ASSERT_EQ(sqlite3_exec(db, older, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    SeriesStore store = SeriesStore::open(file);
    std::vector<SeriesStore::PageReading> pages = store.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].identified_by, "");
    EXPECT_EQ(pages[0].variant, 2);
    ASSERT_EQ(pages[0].boxes.size(), 1u);

    SeriesStore::PageReading added;
    added.file = "new.png";
    added.hash = "bbbb";
    added.variant = 3;
    added.identified_by = "second code";
    added.boxes = {{"1", "B", 0.7, "ticked"}};
    store.put_page(added);
    pages = SeriesStore::open(file).pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].file, "new.png");
    EXPECT_EQ(pages[0].identified_by, "second code");
    EXPECT_EQ(pages[1].file, "old.png");
    EXPECT_EQ(pages[1].identified_by, "");
    EXPECT_EQ(pages[1].boxes.size(), 1u);
}

} // namespace
} // namespace varitask::testing
