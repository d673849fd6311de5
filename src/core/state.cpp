/*
 * Sets the window's controls and the run's counters to their starting values and opens or closes
 * the extra panel. The constructor fills in captions and layout, start_up puts counters and
 * buttons in the state of an empty project, and new_project ends by calling start_up again. kl_dop
 * records whether the panel is open, so the window height, button position and visibility have to
 * change along with it.
 */
#include "core/state.h"

#include "core/cp1251.h"

namespace varitask {
namespace {

constexpr int extra_panel_height = 600; // twips the window grows by for the extra panel

Control caption(const char *utf8, bool enabled = true, bool visible = true) {
    Control c;
    c.caption = cp(utf8);
    c.enabled = enabled;
    c.visible = visible;
    return c;
}

} // namespace

std::string select_all_caption() { return cp("Выбрать все задания"); }

ProgramState::ProgramState() {
    Form1Controls &f = form;
    f.Text1 = caption("имя открытого файла в виде темы\r\n");
    f.Text1.enabled = false; // read-only
    f.Command1 = caption("", false);
    f.Command2 = caption("", false);
    for (int i = 0; i < 15; ++i) {
        f.Check1[i] = caption(("Задание" + std::to_string(i + 1)).c_str(), false);
    }
    f.Command5 = caption("Выбрать все задания");
    f.Check2 = caption("Добавить в проект все выбранные задания");
    f.Check2.ticked = true;
    f.Check3 = caption("Добавить в проект одно из выбранных заданий");
    f.Command4 = caption("Дабавить выбранные задания в проект", false);
    f.Text7 = caption("0");
    f.Check5 = caption("Без вариантов ответов");
    f.Check6 = caption("Ответы в отдельный файл");
    f.Text6 = caption("");
    f.Command3 = caption("Генерировать варианты", false);
    f.command3_tooltip = cp("Не забудь добавить задания в проект");
    f.Text3 = caption("0");
    f.Command6 = caption("");
    f.command6_picture = 1;
    f.command6_top = 8040;
    f.window_height = 9300;
    f.Text5 = caption("0", false, false);
    f.Check4 = caption("Автоматическое управление", true, false);
    f.Shape6 = caption("", true, false);
    f.Shape7 = caption("", true, false);
    f.shape6_width = 4215;
    f.shape7_width = 0;
    f.frame_tasks = caption("Задания");
    f.frame_added = caption("Добавленые задания");
    f.frame_answers = caption("Ответы");
    f.menu_file = cp("Файл");
    f.menu_open_block = cp("Открыть блок заданий");
    f.menu_project = cp("Проект");
    f.menu_new_project = cp("Новый проект");
    f.menu_save_project = cp("Сохранить проект заданий");
    f.menu_open_project = cp("Открыть проект заданий");
    f.menu_exit = "Exit";
    f.menu_help = cp("Помощь");
    f.menu_about = cp("О программе");
    f.menu_help_page = cp("Справка");
    f.html = start_page;
}

void start_up(ProgramState &s, const std::string &today) {
    // The first-run installation is replaced by creating the working folder when it is missing,
    // which the platform layer does before the state is used.
    s.n_vop = 0;
    s.block_count = 0;
    s.nom_file = 1;
    // Only the flag is cleared here, not the layout, so an open panel must be closed before this
    // call.
    s.kl_dop = 0;
    Form1Controls &f = s.form;
    f.Command2.enabled = false;
    f.Command1.enabled = false;
    f.Command3.enabled = false;
    f.Command4.enabled = false;
    for (Control &box : f.Check1)
        box.enabled = false;
    f.Text6.caption = today;
    s.kl_vhoda = 0;
    f.html = start_page;
}

void new_project(ProgramState &s, const std::string &today) {
    // The panel has to be closed while kl_dop is still 1: the toggle reads it to choose the
    // direction, and clearing it first would leave the window 600 twips too tall.
    if (s.kl_dop == 1)
        toggle_extra_panel(s);
    s.form.Text7.caption = "0";
    s.form.Text3.caption = "0";
    // nom_file is 0 only until start_up sets it to 1, so that call has to come after this line.
    s.n_vop = s.kol = s.nom_file = s.n_pic = s.kl_pic = s.kl_dop = 0;
    s.krok = s.kl_new = s.kl_vhoda = s.kl_zalepa = 0;
    s.answers_document.clear();
    start_up(s, today);
}

void toggle_extra_panel(ProgramState &s) {
    Form1Controls &f = s.form;
    bool show = s.kl_dop == 0;
    // From the starting layout, opening takes the height from 9300 to 9900 and command6_top from
    // 8040 to 8640; closing subtracts the same 600, so repeated toggles do not drift.
    int step = show ? extra_panel_height : -extra_panel_height;
    f.window_height += step;
    f.command6_top += step;
    f.command6_picture = show ? 2 : 1;
    f.Text5.visible = f.Check4.visible = f.Shape6.visible = f.Shape7.visible = show;
    s.kl_dop = show ? 1 : 0;
}

void toggle_series_count(ProgramState &s) {
    // Both values are flipped, not set, so the box and the field stay in step only while nothing
    // else changes one of them alone.
    s.form.Check4.ticked = !s.form.Check4.ticked;
    s.form.Text5.enabled = !s.form.Text5.enabled;
}

} // namespace varitask
