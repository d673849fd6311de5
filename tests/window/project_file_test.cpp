#include "window/project_file.h"

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/operation.h"

#include <gtest/gtest.h>

#include <sstream>

namespace varitask {
namespace {

using testing::TempDir;

// Cuts text at CR LF and drops the terminator, so "a\r\nb\r\n" gives "a" and "b". A last piece
// without CR LF fails the test and is not returned; empty text gives no lines.
std::vector<std::string> crlf_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        // The expectation above does not stop the function. Without this exit, npos + 2 would wrap
        // round to 1 and the search would start over from there.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Blocks are numbered from 1, and the selection is indexed by row first, then block. Block 1 has
// rows 0, 4 and 15 set and block 2 only row 14, so mixing up blocks or rows shows in a comparison.
WindowState two_block_project(const std::string &first, const std::string &second) {
    WindowState s;
    s.engine.block_count = 2;
    s.engine.block_paths[1] = first;
    s.engine.block_paths[2] = second;
    s.engine.block_selection[0][1] = 1;
    s.engine.block_selection[4][1] = 1;
    s.engine.block_selection[15][1] = 1;
    s.engine.block_selection[14][2] = 1;
    s.form.Text6.caption = "22.12.2026";
    return s;
}

void expect_same_project(const WindowState &a, const WindowState &b) {
    // A mismatch leaves only this helper, and the calling test goes on. It keeps the loop from
    // comparing blocks that one of the states does not have.
    ASSERT_EQ(a.engine.block_count, b.engine.block_count);
    for (int i = 1; i <= static_cast<int>(a.engine.block_count); ++i) {
        EXPECT_EQ(a.engine.block_paths[i], b.engine.block_paths[i]);
        for (int r = 0; r <= 15; ++r)
            EXPECT_EQ(a.engine.block_selection[r][i], b.engine.block_selection[r][i])
                << "row " << r << " block " << i;
    }
    EXPECT_EQ(a.form.Text6.caption, b.form.Text6.caption);
}

TEST(ProjectFile, TwoBlocksSaveThirtySevenLinesAndReadBack) {
    TempDir dir;
    WindowState s = two_block_project(path_text(dir.path() / "a.zbk"), path_text(dir.path() / "Блок 2.zbk"));
    std::string file = path_text(dir.path() / "p.zpj");
    s.Text8 = file;
    save_project(s);
    EXPECT_EQ(s.Text8, "0");

    std::vector<std::string> lines = crlf_lines(TempDir::read(fs_path(file)));
    ASSERT_EQ(lines.size(), 37u);
    EXPECT_EQ(lines.front(), " 2");
    EXPECT_EQ(lines[1], s.engine.block_paths[1]);
    EXPECT_EQ(lines[2], " 1 ");
    EXPECT_EQ(lines[3], " 0 ");
    EXPECT_EQ(lines[17], " 1 ");                   // row 15 of block 1
    EXPECT_EQ(lines[18], s.engine.block_paths[2]); // windows-1251 on disk
    EXPECT_EQ(lines[35], "22.12.2026");
    EXPECT_EQ(lines.back(), "end");

    WindowState opened;
    opened.form.Text7.caption = " 4";
    opened.engine.kol = 6;
    opened.Text4 = file;
    opened.Text8 = "2";
    open_project(opened);
    expect_same_project(s, opened);
    EXPECT_EQ(opened.Text8, "0");
    EXPECT_TRUE(opened.Text4.empty());
    EXPECT_TRUE(opened.form.Command3.enabled);
    EXPECT_EQ(opened.form.Text7.caption, " 4"); // everything else keeps its value
    EXPECT_EQ(opened.engine.kol, 6);
}

TEST(ProjectFile, EmptyProject) {
    TempDir dir;
    WindowState s;
    s.form.Text6.caption = "01.09.2026";
    s.Text8 = path_text(dir.path() / "empty.zpj");
    save_project(s);
    EXPECT_EQ(TempDir::read(dir.path() / "empty.zpj"), " 0\r\n01.09.2026\r\nend\r\n");
    WindowState opened;
    // Starts from a count other than 0, so the 0 expected below must have come from the file.
    opened.engine.block_count = 3;
    opened.Text4 = path_text(dir.path() / "empty.zpj");
    open_project(opened);
    EXPECT_EQ(opened.engine.block_count, 0);
    EXPECT_EQ(opened.form.Text6.caption, "01.09.2026");
    EXPECT_TRUE(opened.form.Command3.enabled);
}

// Only a field that contains a comma gets quotes. The quoted fields still take one line each, so
// the line numbers are those of the two-block layout: paths on 1 and 18, date on 35.
TEST(ProjectFile, CommasAreQuotedSoEveryFieldReadsBack) {
    TempDir dir;
    WindowState s = two_block_project(path_text(dir.path() / "a,b.zbk"), path_text(dir.path() / "plain.zbk"));
    s.form.Text6.caption = cp("22 декабря, 2026");
    s.Text8 = path_text(dir.path() / "q.zpj");
    save_project(s);
    std::vector<std::string> lines = crlf_lines(TempDir::read(dir.path() / "q.zpj"));
    EXPECT_EQ(lines[1], "\"" + s.engine.block_paths[1] + "\"");
    EXPECT_EQ(lines[18], s.engine.block_paths[2]); // no comma: written as before
    EXPECT_EQ(lines[35], "\"" + s.form.Text6.caption + "\"");
    WindowState opened;
    // The successful save has reset Text8, so the path is built again here.
    opened.Text4 = s.Text8 = path_text(dir.path() / "q.zpj");
    open_project(opened);
    expect_same_project(s, opened);
}

// project_text builds the text without touching the disk, so the block paths need not exist.
// Numbers carry a leading space, and the selection rows a trailing one as well.
TEST(ProjectFile, FileWithoutCommasIsAsBefore) {
    WindowState s = two_block_project("/x/a.zbk", "/x/b.zbk");
    std::string expected = " 2\r\n/x/a.zbk\r\n";
    for (int r = 0; r <= 15; ++r)
        expected += (r == 0 || r == 4 || r == 15) ? " 1 \r\n" : " 0 \r\n";
    expected += "/x/b.zbk\r\n";
    for (int r = 0; r <= 15; ++r)
        expected += r == 14 ? " 1 \r\n" : " 0 \r\n";
    expected += "22.12.2026\r\nend\r\n";
    EXPECT_EQ(project_text(s), expected);
}

TEST(ProjectFile, RelativeBlockPathsAreTakenFromTheProjectFolder) {
    TempDir dir;
    dir.write(
        "course/p.zpj", " 1\r\nblocks/a.zbk\r\n" + std::string(" 0 \r\n") + " 1 \r\n" + [] {
            std::string z;
            for (int r = 2; r <= 15; ++r)
                z += " 0 \r\n";
            return z;
        }() + "d\r\nend\r\n");
    WindowState s;
    s.Text4 = path_text(dir.path() / "course" / "p.zpj");
    open_project(s);
    EXPECT_EQ(fs_path(s.engine.block_paths[1]), dir.path() / "course" / "blocks" / "a.zbk");
    EXPECT_EQ(s.engine.block_selection[1][1], 1);
}

TEST(ProjectFile, BadProjectsAreRefusedAndChangeNothing) {
    TempDir dir;
    std::string block = "a.zbk\r\n";
    for (int r = 0; r <= 15; ++r)
        block += " 0 \r\n";
    // Eleven blocks complete with their rows, so the count is the only thing wrong with that file.
    std::string eleven = " 11\r\n";
    for (int i = 0; i < 11; ++i)
        eleven += block;
    // The path often doubles as the text expected in the message, because a refusal names the
    // file. With no path chosen there is no name to show, so that case expects a phrase.
    struct Case {
        const char *name;
        std::string content; // empty: no file is written
        std::string path;
        const char *in_message;
    } cases[] = {
        {"no file chosen", "", "", "no project file"},
        {"missing file", "", "nowhere.zpj", "nowhere.zpj"},
        {"fewer lines than promised", " 2\r\n" + block + "a.zbk\r\n 1 \r\n", "short.zpj", "short.zpj"},
        {"no date line", " 1\r\n" + block, "nodate.zpj", "nodate.zpj"},
        {"more than ten blocks", eleven + "d\r\nend\r\n", "eleven.zpj", "eleven.zpj"},
        {"negative count", " -1\r\nd\r\nend\r\n", "negative.zpj", "negative.zpj"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.content.empty())
            dir.write(c.path, c.content);
        // The state already holds a project, so a partly applied file would show as a difference
        // from the copy taken below.
        WindowState s = two_block_project("/x/a.zbk", "/x/b.zbk");
        s.Text4 = c.path.empty() ? "" : path_text(dir.path() / c.path);
        s.Text8 = "2";
        WindowState before = s;
        std::string message = run_operation(s, open_project);
        EXPECT_NE(message.find(c.in_message), std::string::npos) << message;
        expect_same_project(before, s);
        // open_project leaves the path in place when it fails. Clearing it after a refusal is done
        // by on_activate.
        EXPECT_EQ(s.Text4, before.Text4);
    }
}

// Goes through three saves in turn: into a folder that does not exist, over an existing file, and
// with a date that cannot be stored. The reset of Text8 to "0" marks success, so after the first
// one the path must still be there.
TEST(ProjectFile, FailedSaveLeavesTheOldFileAndTheState) {
    TempDir dir;
    WindowState s = two_block_project("/x/a.zbk", "/x/b.zbk");
    s.Text8 = path_text(dir.path() / "missing-folder" / "p.zpj");
    std::string message = run_operation(s, save_project);
    EXPECT_NE(message.find("missing-folder"), std::string::npos) << message;
    EXPECT_EQ(s.Text8, path_text(dir.path() / "missing-folder" / "p.zpj"));

    // Saving over an existing project replaces it whole and leaves no temporary file behind.
    std::filesystem::path old = dir.write("p.zpj", "old project");
    s.Text8 = path_text(old);
    save_project(s);
    EXPECT_EQ(TempDir::read(old), project_text(s));
    // The one entry is p.zpj. A leftover temporary file would make it 2, and so would a
    // missing-folder created by the failed save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // A date with a line break cannot be kept: refused, the old file stays.
    std::string before = TempDir::read(old);
    // The format gives the date one line, so a break inside it would push its second half onto the
    // line of the closing word.
    s.form.Text6.caption = "a\nb";
    s.Text8 = path_text(old);
    EXPECT_FALSE(run_operation(s, save_project).empty());
    EXPECT_EQ(TempDir::read(old), before);
}

} // namespace
} // namespace varitask
