// The window tests run on the offscreen platform unless another one is chosen.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

QtMessageHandler qt_handler = nullptr;

/// The offscreen platform says it cannot pass size hints on for every fixed-size window.
void quieter(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (!message.contains("propagateSizeHints"))
        qt_handler(type, context, message);
}

} // namespace

int main(int argc, char **argv) {
    qt_handler = qInstallMessageHandler(quieter);
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
