#pragma once

#include <array>
#include <string>

namespace varitask {

/// The engines' program-wide values, for the whole run: what the engines read and write as their
/// rules name it. Tables keep 1-based entries: entry 0 exists and is never written. Texts are
/// windows-1251. The window's controls are not here: they are the window's own model.
struct ProgramState {
    static constexpr int max_blocks = 10;
    static constexpr int max_tasks_in_block = 15;
    static constexpr int max_tasks_in_variant = 20;
    static constexpr int table_size = 20;

    double kof2 = 0, kof1 = 0, kof0 = 0;        ///< normal form of the last equation through kv_ur
    double n_vop = 0;                           ///< task currently previewed or built (1-based)
    double kol = 0;                             ///< tasks in the open block
    double nom_file = 1;                        ///< number of the next variant document
    double n_pic = 0;                           ///< counter that names formula image files
    double kl_pic = 0;                          ///< 1 while dr_ur saves its picture under the numbered name
    double krok = 0, kl_zalepa = 0, kl_upr = 0; ///< working state of the placeholder engines
    double kl_new = 0;                          ///< 1 while the template was expanded by zalepa
    double kl_urs = 0;                          ///< 1 while the parts of a system are being solved
    float kl_sXY = 0;                           ///< 1 while the answer is a pair of system roots
    float block_count = 0;                      ///< blocks in the project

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

    /// The question text of the current task (HTML), as the preview and the builder make it and
    /// the placeholders fill it in. The window keeps it as a hidden box of its own (see
    /// window/controls.h).
    std::string question_text;
};

} // namespace varitask
