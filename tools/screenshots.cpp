// Screenshots of the window, for looking at it: the main window with a task previewed, a task
// with a formula picture, the extra panel, a press, a series while it runs, the "Файл" menu, an
// export, the chooser, the about and help windows.
//   varitask_screenshots OUT_DIR BLOCK_WITH_A_FORMULA.zbk
// Runs on any Qt platform; tools/screenshots runs it under xvfb-run for a real display.
#include "app/chooser_dialog.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "core/files.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <filesystem>

using namespace varitask;
using namespace varitask::app;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(40);
    }
}

bool shoot(QWidget *widget, const QDir &out, const char *name) {
    settle();
    QString path = out.filePath(name);
    if (widget->grab().save(path, "PNG")) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "varitask_screenshots: %s cannot be written\n", qPrintable(path));
    return false;
}

/// Opens a block through the chooser as the teacher does: menu, folder, file, "Открыть".
void open_block(MainWindow &window, const std::filesystem::path &block) {
    window.open_chooser(ChooserMode::open_block);
    ChooserDialog *chooser = window.chooser();
    chooser->go_to(block.parent_path());
    chooser->click_file(QString::fromStdString(block.filename().string()));
    chooser->action();
    settle();
}

void click(MainWindow &window, const char *name) {
    window.findChild<QPushButton *>(name)->click();
    settle();
}

/// Types a number into a box as the teacher does.
void type(MainWindow &window, const char *name, const QString &text) {
    auto *box = window.findChild<QLineEdit *>(name);
    box->setText(text);
    emit box->textEdited(text);
    settle();
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: varitask_screenshots OUT_DIR BLOCK_WITH_A_FORMULA.zbk\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(".");
    std::filesystem::path work = std::filesystem::absolute(std::filesystem::path(argv[1]) / "work");
    WindowFolders folders{working_folder(work.string()), program_folder()};
    MainWindow window(folders);
    window.show();
    settle();
    bool ok = shoot(&window, out, "start.png");

    open_block(window, folders.program / "blocks" / "primer.zbk");
    click(window, "Command2");
    click(window, "Command2");
    ok &= shoot(&window, out, "main.png");

    open_block(window, std::filesystem::absolute(argv[2]));
    click(window, "Command2");
    click(window, "Command2");
    ok &= shoot(&window, out, "formula.png");

    click(window, "Command6");
    ok &= shoot(&window, out, "extra_panel.png");
    click(window, "Command6");

    // Tasks 1 and 2 into the project, then one press.
    for (const char *box : {"Check1_0", "Check1_1"})
        window.findChild<QCheckBox *>(box)->click();
    click(window, "Command4");
    click(window, "Command3");
    ok &= shoot(&window, out, "pressed.png");

    // A series of three more with the panel shown, caught while the last but one is written.
    click(window, "Command6");
    window.findChild<QCheckBox *>("Check4")->click();
    settle();
    type(window, "Text5", "4");
    bool caught = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!caught && window.findChild<QLineEdit *>("Text3")->text() == "3") {
            caught = true;
            ok &= shoot(&window, out, "series_running.png");
        }
    });
    watcher.start(0);
    click(window, "Command3");
    watcher.stop();
    ok &= caught;
    ok &= shoot(&window, out, "series_done.png");

    // The "Файл" menu with its exports, and a PDF export of two more variants.
    QMenu *file = window.findChild<QMenu *>("menu_file");
    file->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
    ok &= shoot(file, out, "menu_file.png");
    file->hide();
    type(window, "Text5", "6");
    window.export_series(ExportKind::pdf, folders.work / "series.pdf");
    ok &= shoot(&window, out, "exported.png");
    click(window, "Command6");

    window.open_chooser(ChooserMode::open_block);
    settle();
    ok &= shoot(window.chooser(), out, "chooser.png");
    window.chooser()->reject();
    settle();

    window.show_about();
    settle();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "Form3" && top->isVisible()) {
            ok &= shoot(top, out, "about.png");
            top->close();
        }
    window.show_help();
    settle();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "Form4" && top->isVisible()) {
            ok &= shoot(top, out, "help.png");
            top->close();
        }
    return ok ? 0 : 1;
}
