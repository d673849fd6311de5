#pragma once

#include <string>

namespace varitask::app {

/// Whether a window can be shown: a display for the xcb or wayland platform, or a platform such
/// as offscreen chosen with QT_QPA_PLATFORM.
bool display_available();

/// What `varitask` without arguments prints when there is no display to show the window on.
std::string no_display_message();

/// Shows the main window and runs until it is closed; returns the exit status.
int run_window(int argc, char **argv);

} // namespace varitask::app
