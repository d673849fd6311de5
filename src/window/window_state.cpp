#include "window/window_state.h"

namespace varitask {
namespace {

constexpr int extra_panel_height = 600; // twips the window grows by for the extra panel

} // namespace

void start_up(WindowState &s, const std::string &today) {
    // The first-run installation is replaced by creating the working folder when it is missing,
    // which the platform layer does before the state is used.
    ProgramState &e = s.engine;
    e.n_vop = 0;
    e.block_count = 0;
    e.nom_file = 1;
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
    f.preview_answer.clear();
}

void new_project(WindowState &s, const std::string &today) {
    if (s.kl_dop == 1)
        toggle_extra_panel(s);
    s.form.Text7.caption = "0";
    s.form.Text3.caption = "0";
    ProgramState &e = s.engine;
    e.n_vop = e.kol = e.nom_file = e.n_pic = e.kl_pic = s.kl_dop = 0;
    e.krok = e.kl_new = s.kl_vhoda = e.kl_zalepa = 0;
    s.answers_document.clear();
    start_up(s, today);
}

void toggle_extra_panel(WindowState &s) {
    Form1Controls &f = s.form;
    bool show = s.kl_dop == 0;
    int step = show ? extra_panel_height : -extra_panel_height;
    f.window_height += step;
    f.command6_top += step;
    f.command6_picture = show ? 2 : 1;
    f.Text5.visible = f.Check4.visible = f.Shape6.visible = f.Shape7.visible = show;
    s.kl_dop = show ? 1 : 0;
}

void toggle_series_count(WindowState &s) {
    s.form.Check4.ticked = !s.form.Check4.ticked;
    s.form.Text5.enabled = !s.form.Text5.enabled;
}

} // namespace varitask
