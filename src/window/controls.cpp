#include "window/controls.h"

#include "core/cp1251.h"

namespace varitask {
namespace {

Control labelled(const char *utf8, bool enabled = true, bool visible = true) {
    Control c;
    c.caption = cp(utf8);
    c.enabled = enabled;
    c.visible = visible;
    return c;
}

} // namespace

std::string select_all_caption() {
    return cp("Выбрать все задания");
}

Form1Controls::Form1Controls() {
    Form1Controls &f = *this;
    f.Text1 = labelled("имя открытого файла в виде темы\r\n");
    f.Text1.enabled = false; // read-only
    f.Command1 = labelled("", false);
    f.Command2 = labelled("", false);
    // The index counts from 0 and the caption from 1, so Check1[0] reads "Задание1".
    for (int i = 0; i < 15; ++i) {
        f.Check1[i] = labelled(("Задание" + std::to_string(i + 1)).c_str(), false);
    }
    // Must stay the same text as select_all_caption(), or the first click on Command5 would clear
    // the boxes instead of ticking them.
    f.Command5 = labelled("Выбрать все задания");
    f.Check2 = labelled("Добавить в проект все выбранные задания");
    f.Check2.ticked = true;
    f.Check3 = labelled("Добавить в проект одно из выбранных заданий");
    f.Command4 = labelled("Дабавить выбранные задания в проект", false);
    f.Text7 = labelled("0");
    f.Check5 = labelled("Без вариантов ответов");
    f.Check6 = labelled("Ответы в отдельный файл");
    f.Text6 = labelled("");
    f.Command3 = labelled("Генерировать варианты", false);
    f.command3_tooltip = cp("Не забудь добавить задания в проект");
    f.Text3 = labelled("0");
    f.Command6 = labelled("");
    f.command6_picture = 1;
    f.command6_top = 8040;
    f.window_height = 9300;
    // Text5 starts disabled while Check4 starts unticked; toggle_series_count flips both, so this
    // starting pair keeps them in step.
    f.Text5 = labelled("0", false, false);
    f.Check4 = labelled("Автоматическое управление", true, false);
    f.Shape6 = labelled("", true, false);
    f.Shape7 = labelled("", true, false);
    f.shape6_width = 4215;
    f.shape7_width = 0;
    f.frame_tasks = labelled("Задания");
    f.frame_added = labelled("Добавленые задания");
    f.frame_answers = labelled("Ответы");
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

} // namespace varitask
