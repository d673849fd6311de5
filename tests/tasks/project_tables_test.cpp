// The project tables of the engine state: blocks opened into them, tasks selected, and the project
// file that keeps them.
#include "tasks/project_tables.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/operation.h"
#include "tasks/project_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using testing::TempDir;

/// A block of n tasks with the given topic, windows-1251 on disk.
std::string block_of(int n, const char *topic = "Уравнения") {
    // The header's count equals the number of records written below, so a reader finds every task
    // it promises. With n above 15 the header itself would be refused.
    std::string text = cp(topic) + "|" + std::to_string(n) + "\r\n";
    for (int t = 1; t <= n; ++t)
        text += std::to_string(t) + "\r\n!q\r\n&ax=b\r\n%p\r\n$kv_urv\r\nnd\r\n";
    return text + "end\r\n";
}

TEST(ProjectTables, BlocksAreAppendedInTheOrderOpened) {
    TempDir dir;
    ProgramState s;
    // A preview position left from before; the check for 0 at the end shows that opening a block
    // resets it.
    s.n_vop = 3;
    BlockHeader first = append_block(s, path_text(dir.write("twelve.zbk", block_of(12))));
    // TempDir::write creates the folder "sub" as well.
    BlockHeader second = append_block(s, path_text(dir.write("sub/five.zbk", block_of(5, "Неравенства"))));
    EXPECT_EQ(to_utf8(first.topic), "Уравнения");
    EXPECT_EQ(to_utf8(second.topic), "Неравенства");
    EXPECT_EQ(s.block_count, 2);
    // Blocks are kept from index 1, in the order they were opened.
    EXPECT_EQ(fs_path(s.block_paths[1]), dir.path() / "twelve.zbk");
    EXPECT_EQ(fs_path(s.block_paths[2]), dir.path() / "sub" / "five.zbk");
    EXPECT_EQ(s.kol, 5); // the block opened last
    EXPECT_EQ(s.n_vop, 0);
}

TEST(ProjectTables, RefusedOpeningsChangeNothing) {
    TempDir dir;
    // The eleventh block is itself valid, so only the full table can refuse it. The other cases
    // start with one block, so there the file must be the cause.
    struct Case {
        const char *name;
        std::string content; // empty: no file
        const char *in_message;
        int blocks_before;
    } cases[] = {
        {"eleventh block", block_of(2), "10 blocks", 10},
        {"header without bar", "Тема 3\r\n", "refused.zbk", 1},
        {"count above 15", "Тема|16\r\n", "refused.zbk", 1},
        {"missing file", "", "missing.zbk", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramState s;
        // block_count is a float in the state, hence the cast.
        s.block_count = static_cast<float>(c.blocks_before);
        s.kol = 4;
        s.n_vop = 2;
        // Empty content stands for a file that is never written.
        std::string path = c.content.empty() ? path_text(dir.path() / "missing.zbk")
                                             : path_text(dir.write("refused.zbk", c.content));
        // run_operation returns the refusal as a message instead of throwing, and the state must
        // come out as it went in. The values set above differ from those a successful opening
        // would leave, so a partial change would show.
        std::string message = run_operation(s, [&](ProgramState &w) { append_block(w, path); });
        EXPECT_NE(message.find(c.in_message), std::string::npos) << message;
        EXPECT_EQ(s.block_count, c.blocks_before);
        EXPECT_EQ(s.kol, 4);
        EXPECT_EQ(s.n_vop, 2);
    }
}

TEST(ProjectTables, SelectedTasksEnterTheBlockOpenedLast) {
    // Tasks 1, 3 and 5 are taken, which counts 3. With one_of set, the same rows are marked but
    // row 15 becomes 1 and the count is 1.
    struct Case {
        const char *name;
        bool one_of;
        float row15;
        int counted;
    } cases[] = {
        {"all of the selected", false, 0, 3},
        {"one of the selected", true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramState s;
        s.block_count = 2;
        // Only rows 0 to 4 belong to this block, so the tick in row 7 must be dropped.
        s.kol = 5;
        for (int r = 0; r <= 14; ++r)
            s.block_selection[r][2] = 1; // left by an earlier project: rewritten whole
        std::array<bool, 15> ticked{};
        for (int r : {0, 2, 4, 7}) // task 8 is not in the block
            ticked[static_cast<std::size_t>(r)] = true;
        EXPECT_EQ(select_tasks(s, ticked, c.one_of), c.counted);
        EXPECT_EQ(s.block_selection[15][2], c.row15);
        for (int r = 0; r <= 14; ++r)
            EXPECT_EQ(s.block_selection[r][2], r == 0 || r == 2 || r == 4 ? 1 : 0) << "row " << r;
        EXPECT_EQ(s.block_selection[0][1], 0); // the other block keeps its rows
    }
    // With no block open there is nothing to select in, so the call is refused.
    ProgramState none;
    EXPECT_THROW(select_tasks(none, {}, false), Refused);
}

// Rows 0 to 14 of a column are tasks 1 to 15, and row 15 is the "one of" flag. Columns count from
// 1 but the result from 0, so column 2 becomes blocks[1].
TEST(ProjectTables, TheBlocksOfAPress) {
    ProgramState s;
    s.block_count = 2;
    s.block_paths[1] = "/x/a.zbk";
    s.block_paths[2] = "/x/b.zbk";
    s.block_selection[0][1] = 1;
    s.block_selection[14][1] = 1;
    s.block_selection[3][2] = 1;
    s.block_selection[15][2] = 1;
    std::vector<ProjectBlock> blocks = project_blocks(s);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].path, "/x/a.zbk");
    EXPECT_TRUE(blocks[0].selected[0] && blocks[0].selected[14]);
    EXPECT_FALSE(blocks[0].selected[1] || blocks[0].one_of);
    EXPECT_EQ(blocks[1].path, "/x/b.zbk");
    EXPECT_TRUE(blocks[1].selected[3] && blocks[1].one_of);
}

TEST(ProjectText, ReadsBackAsWritten) {
    TempDir dir;
    ProgramState s;
    s.block_count = 2;
    // This path and the date below contain commas, which would split them into two fields if they
    // were written without quotes.
    s.block_paths[1] = path_text(dir.path() / "a,b.zbk");
    s.block_paths[2] = path_text(dir.path() / "plain.zbk");
    s.block_selection[4][1] = 1;
    s.block_selection[15][2] = 1;
    std::string date = cp("22 декабря, 2026");
    std::filesystem::path file = dir.write("p.zpj", project_text(s, date));

    ProgramState opened;
    // Differs from the default state, so the check below would notice if reading a project reset
    // it.
    opened.kol = 6;
    EXPECT_EQ(read_project(opened, file), date);
    EXPECT_EQ(opened.block_count, s.block_count);
    EXPECT_EQ(opened.block_paths, s.block_paths);
    EXPECT_EQ(opened.block_selection, s.block_selection);
    EXPECT_EQ(opened.kol, 6); // everything else keeps its value

    // A file shorter than it promises changes nothing.
    std::filesystem::path short_file = dir.write("short.zpj", " 1\r\n/x/a.zbk\r\n 1 \r\n");
    ProgramState before = opened;
    // By the time the file runs out, a path and a row have been read. Neither may reach opened,
    // which is compared with the copy taken before.
    std::string message = run_operation(opened, [&](ProgramState &w) { read_project(w, short_file); });
    EXPECT_NE(message.find("short.zpj"), std::string::npos) << message;
    EXPECT_EQ(opened.block_paths, before.block_paths);
    EXPECT_EQ(opened.block_selection, before.block_selection);
}

} // namespace
} // namespace varitask
