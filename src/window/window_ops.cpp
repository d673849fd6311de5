#include "window/window_ops.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/operation.h"
#include "tasks/project_tables.h"
#include "window/project_file.h"

#include <array>

namespace varitask {
namespace {

int count_of(double kol) {
    return kol < 0 ? 0 : kol > 15 ? 15 : static_cast<int>(kol);
}

} // namespace

std::string on_activate(WindowState &s) {
    if (!s.Text8.empty() && s.Text8 != "0") {
        // Anything but "2" goes to save_project, which takes Text8 as the path and refuses a bare
        // "1".
        std::string message = run_operation(s, s.Text8 == "2" ? open_project : save_project);
        // A successful operation resets Text8 itself; after a refusal it is done here, or the next
        // activation would run the same request again.
        if (!message.empty()) {
            s.Text8 = '0'; // a character: g++ 12 warns (falsely, -Wrestrict) of a literal copied here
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

void complete_block_opening(WindowState &s) {
    // Taken before append_block changes kol: going from 10 tasks to 3, the ticks of boxes 3 to 9
    // must be cleared too.
    int shown_before = count_of(s.engine.kol);
    BlockHeader header = append_block(s.engine, s.Text4);
    Form1Controls &f = s.form;
    f.Command2.enabled = true;
    f.Command4.enabled = true;
    f.Command1.enabled = false;
    f.Command3.enabled = false;
    for (int r = 0; r < shown_before; ++r)
        f.Check1[r].ticked = false;
    f.Command5.caption = select_all_caption();
    f.Check2.ticked = true;
    f.Check3.ticked = false;
    f.Text1.caption = header.topic;
    f.html.clear();
    for (int r = 0; r < 15; ++r)
        f.Check1[r].enabled = r < count_of(s.engine.kol);
    s.Text4.clear();
}

void toggle_select_all(WindowState &s) {
    Form1Controls &f = s.form;
    bool select = f.Command5.caption == select_all_caption();
    for (int r = 0; r < count_of(s.engine.kol); ++r)
        f.Check1[r].ticked = select;
    f.Command5.caption = select ? cp("Снять выделение") : select_all_caption();
}

void choose_all_or_one(WindowState &s, bool clicked_check3) {
    Control &clicked = clicked_check3 ? s.form.Check3 : s.form.Check2;
    Control &other = clicked_check3 ? s.form.Check2 : s.form.Check3;
    // A click can also untick the box, which leaves both unticked; add_to_project then passes
    // false, the same as for Check2.
    clicked.ticked = !clicked.ticked;
    if (clicked.ticked)
        other.ticked = false;
}

void add_to_project(WindowState &s) {
    Form1Controls &f = s.form;
    std::array<bool, 15> ticked{};
    for (int r = 0; r < 15; ++r)
        ticked[r] = f.Check1[r].ticked;
    int added = select_tasks(s.engine, ticked, f.Check3.ticked && !f.Check2.ticked);
    int kol = count_of(s.engine.kol);
    // With the boxes and Command4 disabled, the same tasks cannot be added a second time from this
    // block.
    for (int r = 0; r < kol; ++r) {
        f.Check1[r].ticked = false;
        f.Check1[r].enabled = false;
    }
    // The running total is kept in the caption itself: "2" with 3 tasks added becomes 5.
    f.Text7.caption = num_to_text(text_to_number(f.Text7.caption) + added);
    f.Command4.enabled = false;
    f.Command5.caption = select_all_caption();
    f.Command3.enabled = true;
}

} // namespace varitask
