#include "window/window_ops.h"

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/files.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using testing::TempDir;

/// A block of n tasks with the given topic, windows-1251 on disk.
std::string block_of(int n, const char *topic = "Уравнения") {
    // The header is the topic, a bar and the task count, then come six lines for each task and a
    // closing "end". The topic is passed as UTF-8 and converted by cp.
    std::string text = cp(topic) + "|" + std::to_string(n) + "\r\n";
    for (int t = 1; t <= n; ++t)
        text += std::to_string(t) + "\r\n!q\r\n&ax=b\r\n%p\r\n$kv_urv\r\nnd\r\n";
    return text + "end\r\n";
}

// Each test gets a fresh state and folder, but open() does not reset the state: calling it several
// times in one test adds block after block.
class WindowOps : public ::testing::Test {
protected:
    /// Opens a block through the activation hand-off, as the chooser leaves it.
    std::string open(const std::string &name, const std::string &content) {
        s.Text8 = "0";
        s.Text4 = path_text(dir.write(name, content));
        return on_activate(s);
    }

    TempDir dir;
    WindowState s;
};

TEST_F(WindowOps, OpeningABlockShowsItsTopicAndBoxes) {
    start_up(s, "22.12.2026");
    ASSERT_EQ(open("twelve.zbk", block_of(12)), "");
    // Ticks boxes 0 to 11 and changes the caption of Command5, so opening the second block has
    // something to undo.
    toggle_select_all(s);
    ASSERT_EQ(open("five.zbk", block_of(5, "Неравенства")), "");
    EXPECT_EQ(s.engine.block_count, 2);
    EXPECT_EQ(to_utf8(s.form.Text1.caption), "Неравенства");
    EXPECT_EQ(s.engine.kol, 5);
    for (int r = 0; r < 15; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(s.form.Check1[r].ticked); // 0..11 of the last block unticked
        // The second block has 5 tasks, so boxes 0 to 4 are enabled, while 5 to 11, in use for the
        // first block, must be switched off again.
        EXPECT_EQ(s.form.Check1[r].enabled, r < 5);
    }
    EXPECT_TRUE(s.form.Command2.enabled && s.form.Command4.enabled);
    EXPECT_FALSE(s.form.Command1.enabled || s.form.Command3.enabled);
    EXPECT_TRUE(s.form.Check2.ticked);
    EXPECT_FALSE(s.form.Check3.ticked);
    EXPECT_EQ(s.form.Command5.caption, cp("Выбрать все задания"));
    EXPECT_TRUE(s.Text4.empty());
    EXPECT_EQ(fs_path(s.engine.block_paths[2]), dir.path() / "five.zbk");

    // Coming back to the window later (after the about window, say) opens nothing again.
    WindowState before = s;
    EXPECT_EQ(on_activate(s), "");
    EXPECT_EQ(s.engine.block_count, before.engine.block_count);
}

// Selecting affects only boxes that have a task: with 3 tasks, box 2 gets a tick and box 3 does
// not. The caption names what the next press will do.
TEST_F(WindowOps, SelectAllTwiceLeavesTheBoxesUnticked) {
    ASSERT_EQ(open("three.zbk", block_of(3)), "");
    toggle_select_all(s);
    EXPECT_TRUE(s.form.Check1[2].ticked);
    EXPECT_FALSE(s.form.Check1[3].ticked);
    EXPECT_EQ(to_utf8(s.form.Command5.caption), "Снять выделение");
    toggle_select_all(s);
    for (const Control &box : s.form.Check1)
        EXPECT_FALSE(box.ticked);
    EXPECT_EQ(to_utf8(s.form.Command5.caption), "Выбрать все задания");
}

// The flag tells which box was clicked: true for Check3, false for Check2. Clicking a ticked box
// unticks it without ticking the other.
TEST_F(WindowOps, CheckTwoAndThreeExcludeEachOther) {
    choose_all_or_one(s, true); // Check3 clicked
    EXPECT_TRUE(s.form.Check3.ticked);
    EXPECT_FALSE(s.form.Check2.ticked);
    choose_all_or_one(s, true);
    EXPECT_FALSE(s.form.Check2.ticked || s.form.Check3.ticked); // both may be unticked
    choose_all_or_one(s, false);
    EXPECT_TRUE(s.form.Check2.ticked);
}

TEST_F(WindowOps, AddingTicksToTheProject) {
    // Row 15 stores the choice between the two boxes: 1 for one of the selected tasks, 0
    // otherwise. Text7 counts accordingly: three ticks give 3, or 1 when only one of them is
    // wanted.
    struct Case {
        const char *name;
        bool check2, check3;
        float row15;
        const char *text7;
    } cases[] = {
        {"all of the selected", true, false, 0, " 3"},
        {"one of the selected", false, true, 1, " 1"},
        {"neither: all of them", false, false, 0, " 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting afresh makes the block opened below number 1, the column filled with old values
        // here.
        s = WindowState();
        // An earlier project used index 1 with more tasks: rows 5..14 must be written as 0.
        for (int r = 0; r <= 14; ++r)
            s.engine.block_selection[r][1] = 1;
        ASSERT_EQ(open("five.zbk", block_of(5)), "");
        s.form.Check2.ticked = c.check2;
        s.form.Check3.ticked = c.check3;
        for (int r : {0, 2, 4})
            s.form.Check1[r].ticked = true;
        add_to_project(s);
        EXPECT_EQ(s.engine.block_selection[15][1], c.row15);
        for (int r = 0; r <= 14; ++r)
            EXPECT_EQ(s.engine.block_selection[r][1], (r == 0 || r == 2 || r == 4) ? 1 : 0) << "row " << r;
        EXPECT_EQ(s.form.Text7.caption, c.text7);
        // Adding clears and disables the boxes and switches Command4 off, so the same ticks cannot
        // be added a second time. Command3 becomes available because the project now has tasks.
        for (int r = 0; r < 5; ++r) {
            EXPECT_FALSE(s.form.Check1[r].ticked);
            EXPECT_FALSE(s.form.Check1[r].enabled);
        }
        EXPECT_FALSE(s.form.Command4.enabled);
        EXPECT_TRUE(s.form.Command3.enabled);
    }
}

TEST_F(WindowOps, BadOpeningsAreRefusedOnceAndChangeNothing) {
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(open("b" + std::to_string(i) + ".zbk", block_of(2)), "");
    struct Case {
        const char *name;
        std::string content; // empty: no file
        const char *in_message;
        bool full_project;
    } cases[] = {
        {"eleventh block", block_of(2), "10 blocks", true},
        {"header without bar", "Тема 3\r\n", "no-bar.zbk", false},
        {"count above 15", "Тема|16\r\n", "sixteen.zbk", false},
        {"count of 0", "Тема|0\r\n", "zero.zbk", false},
        {"missing file", "", "missing.zbk", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.full_project)
            s.engine.block_count = 1;
        WindowState before = s;
        std::string name = c.content.empty()                         ? "missing.zbk"
                           : std::string(c.name) == "eleventh block" ? "b11.zbk"
                                                                     : std::string(c.in_message);
        s.Text8 = "0";
        s.Text4 = path_text(dir.path() / name);
        if (!c.content.empty())
            dir.write(name, c.content);
        std::string message = on_activate(s);
        EXPECT_NE(message.find(c.in_message), std::string::npos) << message;
        EXPECT_EQ(s.engine.block_count, before.engine.block_count);
        EXPECT_EQ(s.engine.kol, before.engine.kol);
        EXPECT_EQ(s.form.Text1.caption, before.form.Text1.caption);
        EXPECT_TRUE(s.Text4.empty()); // the hand-off is consumed: the message shows once
        EXPECT_EQ(on_activate(s), "");
        s = before;
    }
}

TEST_F(WindowOps, ActivationSavesAndOpensProjects) {
    ASSERT_EQ(open("two.zbk", block_of(2)), "");
    // Box 1 of the first block ends up in row 1, column 1 of the selection, which is the cell
    // checked after reading back.
    s.form.Check1[1].ticked = true;
    add_to_project(s);
    std::string project = path_text(dir.path() / "p.zpj");
    s.Text8 = project;
    EXPECT_EQ(on_activate(s), "");
    EXPECT_EQ(s.Text8, "0");

    WindowState other;
    other.Text8 = "2";
    other.Text4 = project;
    EXPECT_EQ(on_activate(other), "");
    EXPECT_EQ(other.engine.block_count, 1);
    EXPECT_EQ(other.engine.block_selection[1][1], 1);

    // A refused save consumes the hand-off too, and the project stays.
    s.Text8 = path_text(dir.path() / "no-folder" / "p.zpj");
    // Called directly, save_project keeps the path in Text8 when it fails; on_activate resets it,
    // so the failed save is not tried again at the next activation.
    EXPECT_NE(on_activate(s), "");
    EXPECT_EQ(s.Text8, "0");
    EXPECT_EQ(s.engine.block_count, 1);
}

} // namespace
} // namespace varitask
