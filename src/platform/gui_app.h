#pragma once

namespace varitask {

/// Text drawing needs a QGuiApplication. Makes one for the rest of the run when none exists
/// (the command line and the tests), on the offscreen platform unless QT_QPA_PLATFORM chooses
/// another. Refused when the running application cannot draw text (a bare QCoreApplication).
void ensure_gui_application();

} // namespace varitask
