#pragma once

namespace varitask {

/// Text drawing needs a QGuiApplication. Makes one for the rest of the run when none exists
/// (the command line and the tests), on the offscreen platform unless QT_QPA_PLATFORM chooses
/// another. Refused when the running application cannot draw text (a bare QCoreApplication).
void ensure_gui_application();

/// Qt's application sets the C library's regional settings from the environment, and a Russian
/// desktop's decimal comma would then go into every number printf writes or strtod reads (PDF
/// pages, Moodle answers, tables). Puts numbers back to the point; called once an application exists.
void keep_numbers_with_a_point();

} // namespace varitask
