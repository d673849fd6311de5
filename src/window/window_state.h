#pragma once

#include "core/state.h"
#include "window/controls.h"

#include <string>

namespace varitask {

/// Everything the main window holds for the whole run: the engine state its operations run the
/// engines on, and what is the window's own business: its controls, the chooser's hand-off and
/// the counters of its panels and of the answers document.
struct WindowState {
    ProgramState engine;
    Form1Controls form;

    std::string Text4; ///< path handed over by the file chooser
    std::string Text8; ///< chooser mode or save path: "0" block, "1" save, "2" open project

    double kl_dop = 0;   ///< 1 while the extra panel is shown
    double kl_vhoda = 0; ///< 1 while the answers document is open
    /// The answers document kro_otv.html as written so far, while it is open (kl_vhoda = 1): every
    /// press with its answers apart rewrites the file whole, so it can be opened at any time.
    std::string answers_document;
};

/// Resets the state as the window does when it loads; `today` is the short date text.
void start_up(WindowState &s, const std::string &today);

/// Starts a new project: closes the answers document (its file stays as the last press wrote it),
/// hides the extra panel, zeroes the counters and runs start_up.
void new_project(WindowState &s, const std::string &today);

/// Shows or hides the extra panel (series of variants).
void toggle_extra_panel(WindowState &s);

/// Each click of Check4 flips whether the series count Text5 is enabled.
void toggle_series_count(WindowState &s);

} // namespace varitask
