/*
 * Applies direct input to the main window's model: typed text, ticks, and the busy state that
 * begin_press and end_press switch on and off around a press.
 */
#include "window/form_input.h"

#include "core/cp1251.h"

#include <string>

namespace varitask {

void edit_text(Control &box, std::string_view utf8, std::string_view name) {
    box.caption = to_cp1251(utf8, "the box " + std::string(name));
}

void set_ticked(Control &box, bool ticked) {
    box.ticked = ticked;
}

void begin_press(WindowState &s) {
    s.form.busy = true;
    s.form.Command3.enabled = false;
}

void end_press(WindowState &s) {
    s.form.busy = false;
    s.form.Command3.enabled = true;
}

} // namespace varitask
