#include "window/window_state.h"

#include "core/cp1251.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(WindowState, ControlsStartWithTheirCaptions) {
    WindowState s;
    EXPECT_EQ(s.form.caption, "VaritaskV2.0");
    EXPECT_EQ(to_utf8(s.form.Check1[0].caption), "Задание1");
    // Boxes are indexed from 0 but captioned from 1, so index 14 is task 15.
    EXPECT_EQ(to_utf8(s.form.Check1[14].caption), "Задание15");
    EXPECT_EQ(to_utf8(s.form.Command4.caption), "Дабавить выбранные задания в проект");
    EXPECT_EQ(to_utf8(s.form.Command3.caption), "Генерировать варианты");
    EXPECT_EQ(to_utf8(s.form.command3_tooltip), "Не забудь добавить задания в проект");
    EXPECT_EQ(to_utf8(s.form.Text1.caption), "имя открытого файла в виде темы\r\n");
    EXPECT_EQ(s.form.Text7.caption, "0");
    EXPECT_EQ(to_utf8(s.form.frame_added.caption), "Добавленые задания");
    EXPECT_EQ(to_utf8(s.form.menu_save_project), "Сохранить проект заданий");
    EXPECT_EQ(to_utf8(s.form.Check2.caption), "Добавить в проект все выбранные задания");
    EXPECT_EQ(to_utf8(s.form.Check4.caption), "Автоматическое управление");
    EXPECT_EQ(s.engine.nom_file, 1);
    EXPECT_FALSE(s.form.Text5.enabled);
    EXPECT_FALSE(s.form.Text5.visible);
}

TEST(WindowState, StartUpDisablesTheTaskControls) {
    WindowState s;
    // Switched on beforehand, so the checks below prove that start_up switches them off.
    s.form.Command3.enabled = s.form.Command2.enabled = true;
    s.form.Check1[3].enabled = true;
    s.engine.n_vop = 4;
    s.engine.block_count = 3;
    start_up(s, "22.12.2026");
    EXPECT_FALSE(s.form.Command1.enabled || s.form.Command2.enabled || s.form.Command3.enabled ||
                 s.form.Command4.enabled);
    for (const Control &box : s.form.Check1)
        EXPECT_FALSE(box.enabled);
    // These stay usable although no block is open yet.
    EXPECT_TRUE(s.form.Command5.enabled && s.form.Command6.enabled && s.form.Check2.enabled);
    EXPECT_EQ(s.form.Text6.caption, "22.12.2026");
    EXPECT_EQ(s.form.html, "<body background='fon.JPG'>");
    EXPECT_EQ(s.engine.n_vop, 0);
    EXPECT_EQ(s.engine.block_count, 0);
    EXPECT_EQ(s.engine.nom_file, 1);
}

// A block count of 0 is what empties the project. The old path and selection stay in their arrays,
// so code that reads them must go by the count; add_to_project therefore has to write zeros over
// old rows.
TEST(WindowState, NewProjectResetsCountersButKeepsPaths) {
    WindowState s;
    s.engine.block_count = 2;
    s.engine.block_paths[1] = "a.zbk";
    s.engine.block_selection[3][1] = 1;
    s.form.Text7.caption = " 3";
    s.form.Text3.caption = "5";
    s.engine.n_pic = 7;
    s.engine.kl_new = 1;
    s.engine.nom_file = 6;
    // Opens the extra panel first, so that new_project has to close it: kl_dop returns to 0 and
    // Check4 is hidden.
    toggle_extra_panel(s);
    new_project(s, "01.09.2026");
    EXPECT_EQ(s.form.Text7.caption, "0");
    EXPECT_EQ(s.form.Text3.caption, "0");
    EXPECT_EQ(s.engine.n_pic, 0);
    EXPECT_EQ(s.engine.kl_new, 0);
    EXPECT_EQ(s.engine.nom_file, 1);
    EXPECT_EQ(s.engine.block_count, 0);
    EXPECT_EQ(s.kl_dop, 0);
    EXPECT_FALSE(s.form.Check4.visible);
    EXPECT_EQ(s.engine.block_paths[1], "a.zbk");
    EXPECT_EQ(s.engine.block_selection[3][1], 1);
}

TEST(WindowState, ExtraPanelTwiceIsAsBefore) {
    WindowState s;
    Form1Controls before = s.form;
    toggle_extra_panel(s);
    EXPECT_EQ(s.form.window_height, before.window_height + 600);
    EXPECT_EQ(s.form.command6_top, before.command6_top + 600);
    EXPECT_TRUE(s.form.Text5.visible && s.form.Check4.visible && s.form.Shape6.visible &&
                s.form.Shape7.visible);
    EXPECT_EQ(s.form.command6_picture, 2);
    toggle_extra_panel(s);
    EXPECT_EQ(s.form.window_height, before.window_height);
    EXPECT_EQ(s.form.command6_top, before.command6_top);
    EXPECT_FALSE(s.form.Text5.visible);
    EXPECT_EQ(s.form.command6_picture, 1);
    EXPECT_EQ(s.kl_dop, 0);
}

// The toggle flips the tick itself, and Text5 accepts input only while Check4 is ticked.
TEST(WindowState, SeriesCountFollowsCheck4) {
    WindowState s;
    toggle_series_count(s);
    EXPECT_TRUE(s.form.Check4.ticked);
    EXPECT_TRUE(s.form.Text5.enabled);
    toggle_series_count(s);
    EXPECT_FALSE(s.form.Text5.enabled);
}

} // namespace
} // namespace varitask
