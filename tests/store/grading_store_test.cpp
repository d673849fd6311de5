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
        EXPECT_NE(std::string(e.what()).find("s.vtseries is damaged: its series seed \"forty-two\""), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(store.first_sheet()) << "a store with no sheets has none to grade";
    EXPECT_TRUE(store.pages().empty());
}

} // namespace
} // namespace varitask::testing
