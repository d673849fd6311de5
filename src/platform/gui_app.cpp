#include "platform/gui_app.h"

#include "core/refused.h"

#include <QGuiApplication>

namespace varitask {

void ensure_gui_application() {
    if (QCoreApplication *running = QCoreApplication::instance()) {
        if (!qobject_cast<QGuiApplication *>(running))
            throw Refused("formula pictures need a graphical Qt application, and a non-graphical one is running");
        return;
    }
    // Nothing is ever shown from here, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "varitask";
    static char *argv[] = {name, nullptr};
    // Lives for the rest of the run; reachable through this pointer, so not a leak.
    static QGuiApplication *application = new QGuiApplication(argc, argv);
    (void)application;
}

} // namespace varitask
