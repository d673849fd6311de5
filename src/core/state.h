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
/// only displays this; every rule that changes it is an operation on the state.
struct Form1Controls {
    std::string caption = "VaritaskV2.0";
    Control Text1;                   ///< topic of the open block
    Control Command1, Command2;      ///< previous and next task
    std::array<Control, 15> Check1;  ///< Check1(0) .. Check1(14), "Задание1" .. "Задание15"
    Control Command5;                ///< select all / clear selection
    Control Check2, Check3;          ///< all of the selected / one of the selected
    Control Command4;                ///< add the ticked tasks to the project
    Control Text7;                   ///< tasks added to the project
    Control Check5, Check6;          ///< no answer options / answers in a separate document
    Control Text6;                   ///< date text of the variant header
    Control Command3;                ///< write one test variant
    std::string command3_tooltip;
    Control Text3;                   ///< variants written
    Control Command6;                ///< extra panel toggle
    int command6_picture = 1;        ///< which of its two pictures the button shows
    int command6_top = 0;            ///< top of Command6, twips
    int window_height = 0;           ///< height of the window, twips
    Control Text5, Check4;           ///< series count and "Автоматическое управление"
    Control Shape6, Shape7;          ///< progress bar background and fill
    int shape6_width = 0, shape7_width = 0; ///< twips
    Control frame_tasks;             ///< frame "Задания" around Check2, Check3
    Control frame_added;             ///< frame "Добавленые задания" around Text7
    Control frame_answers;           ///< frame "Ответы" around Check5, Check6
    /// Menu captions: "Файл" with its items, the "Проект" submenu, "Помощь" with its items.
    std::string menu_file, menu_open_block, menu_project, menu_new_project, menu_save_project,
        menu_open_project, menu_exit, menu_help, menu_about, menu_help_page;
    bool busy = false;               ///< the busy pointer is shown
    std::string html;                ///< the document the HTML view shows (windows-1251)
};

/// Everything the main window module holds, for the whole run. Tables keep 1-based entries:
/// entry 0 exists and is never written. Texts are windows-1251.
struct ProgramState {
    static constexpr int max_blocks = 10;
    static constexpr int max_tasks_in_block = 15;
    static constexpr int max_tasks_in_variant = 20;
    static constexpr int table_size = 20;

    double kof2 = 0, kof1 = 0, kof0 = 0; ///< normal form of the last equation through kv_ur
    double n_vop = 0;     ///< task currently previewed or built (1-based)
    double kol = 0;       ///< tasks in the open block
    double nom_file = 1;  ///< number of the next variant document
    double n_pic = 0;     ///< counter that names formula image files
    double kl_pic = 0;    ///< 1 while dr_ur saves its picture under the numbered name
    double kl_dop = 0;    ///< 1 while the extra panel is shown
    double krok = 0, kl_zalepa = 0, kl_upr = 0; ///< working state of the placeholder engines
    double kl_new = 0;    ///< 1 while the template was expanded by zalepa
    double kl_vhoda = 0;  ///< 1 while the answers document is open
    double kl_urs = 0;    ///< 1 while the parts of a system are being solved
    float kl_sXY = 0;     ///< 1 while the answer is a pair of system roots
    float block_count = 0; ///< blocks in the project

    std::array<std::string, max_blocks + 1> block_paths{};
    /// block_selection[r][i]: row r (0..15) of block i (1..10); row 15 takes one of the selected.
    std::array<std::array<float, max_blocks + 1>, 16> block_selection{};

    std::array<double, table_size + 1> coef_A2{}, coef_A1{}, coef_A0{};
    std::array<float, table_size + 1> coef_As{};
    /// factor_table[row][column]: rows 1..10, columns 0..3.
    std::array<std::array<std::string, 4>, 11> factor_table{};

    std::string display_mode, param_line, task_template, root_template;
    float kl_redo = 0;
    std::string answer_rule, answer_precision, restriction_text;
    std::array<std::string, max_tasks_in_variant + 1> answer_keys{};

    std::string Text2; ///< question text of the current task (HTML)
    std::string Text4; ///< path handed over by the file chooser
    std::string Text8; ///< chooser mode or save path: "0" block, "1" save, "2" open project

    /// The answers document kro_otv.html as written so far, while it is open (kl_vhoda = 1): every
    /// press with its answers apart rewrites the file whole, so it can be opened at any time.
    std::string answers_document;

    Form1Controls form;

    ProgramState();
};

/// The start-up page of the HTML view.
inline constexpr const char *start_page = "<body background='fon.JPG'>";

/// Resets the state as the window does when it loads; `today` is the short date text.
void start_up(ProgramState &s, const std::string &today);

/// Starts a new project: closes the answers document (its file stays as the last press wrote it),
/// hides the extra panel, zeroes the counters and runs start_up.
void new_project(ProgramState &s, const std::string &today);

/// Shows or hides the extra panel (series of variants).
void toggle_extra_panel(ProgramState &s);

/// Each click of Check4 flips whether the series count Text5 is enabled.
void toggle_series_count(ProgramState &s);

/// The caption of Command5 while the boxes are to be ticked.
std::string select_all_caption();

} // namespace varitask
