/*
 * Carries out the main form's actions on the shared ProgramState: opening a task block, ticking
 * its tasks and recording the choice in the project. Text8 and Text4 act as pending requests,
 * which on_activate turns into one operation whose message it returns. A block has to be open
 * before add_to_project, which writes into the column numbered block_count. That call disables
 * Command4 and enables Command3, and the next opening reverses both.
 */
#include "tasks/window_ops.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/operation.h"
#include "core/refused.h"
#include "tasks/block_reader.h"
#include "tasks/project_file.h"

namespace varitask {
namespace {

int count_of(double kol) { return kol < 0 ? 0 : kol > 15 ? 15 : static_cast<int>(kol); }

} // namespace

std::string on_activate(ProgramState &s) {
    if (!s.Text8.empty() && s.Text8 != "0") {
        std::string message = run_operation(s, s.Text8 == "2" ? open_project : save_project);
        if (!message.empty()) {
            // A failure withdraws both requests; left in place, they would run again at the next
            // activation.
            s.Text8 = "0";
            s.Text4.clear();
        }
        return message;
    }
    if (s.Text4.empty())
        return {};
    std::string message = run_operation(s, complete_block_opening);
    if (!message.empty())
        s.Text4.clear();
    return message;
}

void complete_block_opening(ProgramState &s) {
    if (s.block_count >= ProgramState::max_blocks)
        throw Refused("the project already holds " + std::to_string(ProgramState::max_blocks) +
                      " blocks; " + to_utf8(s.Text4) + " is not opened");
    std::filesystem::path block = std::filesystem::absolute(fs_path(s.Text4));
    // The header is read before any field changes, so an exception here leaves the count, the
    // paths and the form as they were.
    BlockHeader header = read_block_header(block);
    Form1Controls &f = s.form;
    s.block_count += 1;
    // The count is raised first, so blocks are numbered from 1, as project_blocks reads them.
    s.block_paths[static_cast<int>(s.block_count)] = path_text(block.lexically_normal());
    f.Command2.enabled = true;
    f.Command4.enabled = true;
    f.Command1.enabled = false;
    f.Command3.enabled = false;
    // s.kol still holds the previous block's count here, so this unticks that block's boxes; the
    // new count arrives below.
    for (int r = 0; r < count_of(s.kol); ++r)
        f.Check1[r].ticked = false;
    f.Command5.caption = select_all_caption();
    f.Check2.ticked = true;
    f.Check3.ticked = false;
    f.Text1.caption = header.topic;
    s.kol = header.count;
    s.n_vop = 0;
    f.html.clear();
    // With the new count at 4, boxes 0 to 3 become usable and 4 to 14 are disabled.
    for (int r = 0; r < 15; ++r)
        f.Check1[r].enabled = r < count_of(s.kol);
    s.Text4.clear();
}

void toggle_select_all(ProgramState &s) {
    Form1Controls &f = s.form;
    // The caption itself is the toggle's memory, which is why opening a block and adding one both
    // reset it.
    bool select = f.Command5.caption == select_all_caption();
    for (int r = 0; r < count_of(s.kol); ++r)
        f.Check1[r].ticked = select;
    f.Command5.caption = select ? cp("Снять выделение") : select_all_caption();
}

void choose_all_or_one(ProgramState &s, bool clicked_check3) {
    Control &clicked = clicked_check3 ? s.form.Check3 : s.form.Check2;
    Control &other = clicked_check3 ? s.form.Check2 : s.form.Check3;
    // The other box is cleared only when the clicked one becomes ticked, so both can end up off.
    clicked.ticked = !clicked.ticked;
    if (clicked.ticked)
        other.ticked = false;
}

void add_to_project(ProgramState &s) {
    int i = static_cast<int>(s.block_count);
    if (i < 1)
        throw Refused("no block is open: open a task block before adding its tasks to the project");
    Form1Controls &f = s.form;
    int added = 0;
    // Row 15 holds the one-of flag, beside the task rows 0 to 14; with both boxes off it stays 0.
    s.block_selection[15][i] = f.Check3.ticked && !f.Check2.ticked ? 1.0f : 0.0f;
    int kol = count_of(s.kol);
    for (int r = 0; r <= 14; ++r) {
        if (r < kol && f.Check1[r].ticked) {
            added += 1;
            f.Check1[r].ticked = false;
            s.block_selection[r][i] = 1;
        } else {
            s.block_selection[r][i] = 0;
        }
    }
    for (int r = 0; r < kol; ++r)
        f.Check1[r].enabled = false;
    // A one-of block counts as a single task in Text7, however many boxes were ticked.
    if (s.block_selection[15][i] == 1)
        added = 1;
    f.Text7.caption = num_to_text(text_to_number(f.Text7.caption) + added);
    f.Command4.enabled = false;
    f.Command5.caption = select_all_caption();
    f.Command3.enabled = true;
}

} // namespace varitask
