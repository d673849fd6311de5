#include "platform/gui_app.h"

#include "core/refused.h"

#include <QGuiApplication>

#include <cerrno>
#include <clocale>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace varitask {

void ensure_gui_application() {
    if (QCoreApplication *running = QCoreApplication::instance()) {
        if (!qobject_cast<QGuiApplication *>(running))
            throw Refused(
                "formula pictures need a graphical Qt application, and a non-graphical one is running");
        return;
    }
    // Nothing is ever shown from here, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt warns on every start; give it the private one it would pick.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        std::string runtime = "/tmp/runtime-" + std::to_string(::getuid());
        if (::mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat info {};
            if (::stat(runtime.c_str(), &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 077) == 0)
                qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
        }
    }
    static int argc = 1;
    static char name[] = "varitask";
    static char *argv[] = {name, nullptr};
    // Lives for the rest of the run; reachable through this pointer, so not a leak.
    static QGuiApplication *application = new QGuiApplication(argc, argv);
    (void)application;
    keep_numbers_with_a_point();
}

void keep_numbers_with_a_point() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace varitask
