// Every value read back from a series store is checked: a store damaged (or edited) in any of its
// rows is refused, naming the store and what is wrong, by every command that reads it; never a crash.
#include "core/refused.h"
#include "program.h"
#include "store/series_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace varitask::testing {
namespace {

void execute(const std::filesystem::path &file, const std::string &sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

/// A store of two variants with sheets, as the program writes it.
std::filesystem::path sheet_store(const TempDir &dir, const std::string &pdf = "x.pdf") {
    Ran r = run_program(dir.path(), {"build", "--block", shipped_block("lineinye.zbk"), "--tasks", "1,2",
                                     "--seed", "4", "--variants", "2", "--workdir", "work", "--pdf", pdf,
                                     "--sheets", "--series", "s.vtseries"});
    EXPECT_EQ(r.status, 0) << r.err;
    return dir.path() / "s.vtseries";
}

TEST(StoreValues, ADamagedRowIsRefusedNamingTheStoreAndWhatIsWrong) {
    struct Case {
        const char *name;
        std::string sql;
        std::string says;
    };
    const std::string first = "UPDATE sheets SET layout = ";
    const std::string where = " WHERE variant = 1";
    const std::vector<Case> cases{
        {"a layout that is no JSON", first + "'{\"variant\": 1,'" + where, "its layout is not JSON"},
        {"a layout that is no object", first + "'[1, 2]'" + where, "its layout is not an object"},
        {"a layout of another variant", first + "json_set(layout, '$.variant', 2)" + where,
         "its layout is of variant 2"},
        {"a variant number far out of range", first + "json_set(layout, '$.variant', 1e300)" + where,
         "\"variant\" is not a whole number"},
        {"a box whose corners are out of order",
         first + "json_set(layout, '$.boxes[0].rect_pt', json('[120, 300, 100, 310]'))" + where,
         "\"rect_pt\" is a rectangle whose corners are out of order"},
        {"a box of no rectangle", first + "json_set(layout, '$.boxes[0].rect_pt', json('[1, 2]'))" + where,
         "\"rect_pt\" is not a rectangle of four numbers"},
        {"a box off the page",
         first + "json_set(layout, '$.boxes[0].rect_pt', json('[1, 2, 1e30, 3]'))" + where,
         "\"rect_pt\" holds a number off the page"},
        {"a box without its option", first + "json_remove(layout, '$.boxes[0].option')" + where,
         "\"option\" is missing"},
        {"a pupil digit of 12", first + "json_set(layout, '$.pupil_boxes[0].digit', 12)" + where,
         "\"digit\" is 12, not from 0 to 9"},
        {"a key of no list", first + "json_set(layout, '$.key.1', 5)" + where, "\"key\" is not a list"},
        {"a page in the PDF that is no number", "UPDATE sheets SET pdf_page = 'x'" + where,
         "has no page number of its PDF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::path file = sheet_store(dir);
        execute(file, c.sql);
        Ran layout = run_program(dir.path(), {"sheets", "layout", "s.vtseries"});
        EXPECT_EQ(layout.status, 1);
        EXPECT_NE(layout.err.find("the series store s.vtseries is damaged: the sheet of variant 1 "),
                  std::string::npos)
            << layout.err;
        EXPECT_NE(layout.err.find(c.says), std::string::npos) << layout.err;
        if (c.sql.find("pdf_page") == std::string::npos) {
            // Grading reads the sheet through the same checks.
            try {
                SeriesStore::open(file).sheet_layout(1, 1);
                ADD_FAILURE() << "the damaged sheet was read";
            } catch (const Refused &refused) {
                EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos) << refused.what();
            }
        }
    }
}

TEST(StoreValues, NumbersOfVariantsOutOfRangeAreRefusedWhereverTheStoreIsRead) {
    const std::vector<std::string> show{"series", "show", "s.vtseries"},
        layout{"sheets", "layout", "s.vtseries"},
        build{"build",    "--block",   shipped_block("lineinye.zbk"), "--tasks", "1,2", "--workdir", "work",
              "--series", "s.vtseries"};
    struct Case {
        const char *name;
        std::string sql;
        std::vector<std::vector<std::string>> commands;
        std::string says;
    };
    const std::vector<Case> cases{
        {"the last variant of an int",
         "UPDATE variants SET number = 2147483647 WHERE number = 2",
         {show, build},
         "is damaged: a variant number \"2147483647\" is out of range"},
        {"a variant number below 0",
         "UPDATE variants SET number = -5 WHERE number = 1",
         {show, build},
         "is damaged: a variant number \"-5\" is out of range"},
        {"a first number that is a text",
         "DELETE FROM variants; UPDATE series SET first = 'one'",
         {build},
         "is damaged: a variant number \"one\" is out of range"},
        {"a sheet's variant of 1e300",
         "UPDATE sheets SET variant = 1e300 WHERE variant = 2",
         {layout},
         "cannot be read (its variant number is out of range)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        sheet_store(dir);
        execute(dir.path() / "s.vtseries", c.sql);
        for (const std::vector<std::string> &args : c.commands) {
            Ran r = run_program(dir.path(), args);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_NE(r.err.find("the series store s.vtseries "), std::string::npos)
                << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << args[0] << ": " << r.err;
        }
    }
}

TEST(StoreValues, APathThatIsNoUtf8IsKeptAndShownWithItsOtherBytesReplaced) {
    TempDir dir;
    sheet_store(dir, "x\xff.pdf");
    Ran layout = run_program(dir.path(), {"sheets", "layout", "s.vtseries"});
    ASSERT_EQ(layout.status, 0) << layout.err;
    nlohmann::json j = nlohmann::json::parse(layout.out);
    EXPECT_EQ(j["pdf"], (dir.path() / "x\xef\xbf\xbd.pdf").string());
    EXPECT_EQ(j["sheets"].size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "x\xff.pdf"));
}

} // namespace
} // namespace varitask::testing
