#pragma once

#include <array>
#include <string>

namespace varitask {

/// One control of the main window as the program sees it.
struct Control {
    std::string caption; ///< caption of a button or check box, text of a text box
    bool ticked = false;
    bool enabled = true;
    bool visible = true;
};

/// The controls' model of the main window `Form1`: what every control shows. The Qt window
/// only displays this; every rule that changes it is an operation on the window state. Its
/// hidden boxes are not here: Text2 is the engine's question_text, Text4 and Text8 the chooser's
/// hand-off in the window state.
struct Form1Controls {
    Form1Controls(); ///< every control with its caption, as the window loads

    std::string caption = "VaritaskV2.0";
    Control Text1;                  ///< topic of the open block
    Control Command1, Command2;     ///< previous and next task
    std::array<Control, 15> Check1; ///< Check1(0) .. Check1(14), "Задание1" .. "Задание15"
    Control Command5;               ///< select all / clear selection
    Control Check2, Check3;         ///< all of the selected / one of the selected
    Control Command4;               ///< add the ticked tasks to the project
    Control Text7;                  ///< tasks added to the project
    Control Check5, Check6;         ///< no answer options / answers in a separate document
    Control Text6;                  ///< date text of the variant header
    Control Command3;               ///< write one test variant
    std::string command3_tooltip;
    Control Text3;            ///< variants written
    Control Command6;         ///< extra panel toggle
    int command6_picture = 1; ///< which of its two pictures the button shows
    int command6_top = 0;     ///< top of Command6, twips
    int window_height = 0;    ///< height of the window, twips
    Control Text5, Check4;    ///< series count and "Автоматическое управление"
    Control Shape6, Shape7;   ///< progress bar background and fill
    int shape6_width = 0, shape7_width = 0; ///< twips
    Control frame_tasks;                    ///< frame "Задания" around Check2, Check3
    Control frame_added;                    ///< frame "Добавленые задания" around Text7
    Control frame_answers;                  ///< frame "Ответы" around Check5, Check6
    /// Menu captions: "Файл" with its items, the "Проект" submenu, "Помощь" with its items.
    std::string menu_file, menu_open_block, menu_project, menu_new_project, menu_save_project,
        menu_open_project, menu_exit, menu_help, menu_about, menu_help_page;
    bool busy = false; ///< the busy pointer is shown
    std::string html;  ///< the document the HTML view shows (windows-1251)
    /// Under a previewed task: the answer a variant would key for its numbers (windows-1251).
    std::string preview_answer;
};

/// The start-up page of the HTML view.
inline constexpr const char *start_page = "<body background='fon.JPG'>";

/// The caption of Command5 while the boxes are to be ticked.
std::string select_all_caption();

} // namespace varitask
