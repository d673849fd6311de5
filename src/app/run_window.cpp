#include "app/run_window.h"

#include "app/main_window.h"
#include "app/qt_text.h"
#include "core/refused.h"
#include "platform/gui_app.h"
#include "platform/paths.h"
#include "platform/program_fonts.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <string_view>

namespace varitask::app {
namespace {

bool set(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool display_available() {
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    std::string_view platform = chosen ? chosen : "";
    if (platform.substr(0, 3) == "xcb")
        return set("DISPLAY");
    if (platform.substr(0, 7) == "wayland")
        return set("WAYLAND_DISPLAY");
    if (!platform.empty())
        return true; // offscreen, vnc, eglfs ... need no display of a desktop
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::string no_display_message() {
    return "varitask: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
           "set).\n"
           "Start it on a desktop, or with QT_QPA_PLATFORM=offscreen for a window without a screen,\n"
           "or use the command line: varitask --help lists its commands.\n";
}

int run_window(int argc, char **argv) {
    QApplication application(argc, argv);
    keep_numbers_with_a_point();
    QApplication::setApplicationName("varitask");
    WindowFolders folders;
    try {
        folders.work = working_folder();
        folders.program = program_folder();
        program_fonts(); // the pictures' fonts: a missing file is said here, not by a window that fails
    } catch (const Refused &refused) {
        QMessageBox::critical(nullptr, "VaritaskV2.0", qt_utf8(refused.what()));
        return 1;
    }
    MainWindow window(folders);
    window.show();
    return QApplication::exec();
}

} // namespace varitask::app
