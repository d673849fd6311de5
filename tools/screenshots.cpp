// Screenshots of the window, for looking at it: the main window with a task previewed, a task
// with a formula picture, the extra panel, a press, a series while it runs, the "Файл" menu, an
// export, the chooser, the about and help windows; given a series store and the PDF of its
// sheets, also the scan review dialog over sheets filled in (one of them waiting for the teacher);
// given a second one, the results dialog over a class of its sheets filled in, and its report.
//   varitask_screenshots OUT_DIR BLOCK_WITH_A_FORMULA.zbk [SERIES.vtseries SHEETS.pdf [CLASS.vtseries
//   CLASS.pdf]]
// Runs on any Qt platform; tools/screenshots runs it under xvfb-run for a real display.
#include "app/chooser_dialog.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/results_dialog.h"
#include "app/scan_review_dialog.h"
#include "core/files.h"
#include "core/refused.h"
#include "grading/grading.h"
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

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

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

/// A pencil mark filling most of a box of the sheet on the page image.
void pencil(cv::Mat &grey, const SheetFrame &frame, const RectPt &r) {
    const double inset = 0.18 * r.width();
    std::vector<cv::Point> corners;
    for (auto [x, y] : {std::pair{r.x0 + inset, r.y0 + inset},
                        {r.x1 - inset, r.y0 + inset},
                        {r.x1 - inset, r.y1 - inset},
                        {r.x0 + inset, r.y1 - inset}}) {
        cv::Vec3d p = frame.page_to_image * cv::Vec3d(x, y, 1);
        corners.emplace_back(static_cast<int>(p[0] / p[2]), static_cast<int>(p[1] / p[2]));
    }
    cv::fillConvexPoly(grey, corners, cv::Scalar(70), cv::LINE_AA);
}

/// The sheets of the PDF filled in as pupils do and saved as PNG scans: the key ticked but for
/// one wrong task a sheet, the open answers judged except on the second sheet, pupils 3, 14, 25...
std::vector<std::string> fill_sheets(const std::filesystem::path &store_file,
                                     const std::filesystem::path &pdf, const std::filesystem::path &out) {
    SeriesStore store = SeriesStore::open(store_file);
    const SheetLayout frame_of = *store.sheet_layout(*store.first_sheet(), 1);
    std::vector<std::string> scans;
    read_scan_pages(read_scan_bytes(pdf), [&](ScanPage &page) {
        SheetFrame frame;
        SeriesStore::PageReading r;
        try {
            r = read_sheet(store, store.summary().id, frame_of, page, &frame);
        } catch (const Refused &) {
            return; // a page of the variant's tasks
        }
        const SheetLayout layout = *store.sheet_layout(r.variant, 1);
        const int n = static_cast<int>(scans.size());
        int wrong_left = 1;
        for (const auto &[task, key] : layout.key) {
            const bool open = key.size() == 1 && key[0] == "верно";
            if (open && n == 1)
                continue;
            const bool wrong = !open && wrong_left > 0 && task % 3 == n % 3;
            wrong_left -= wrong ? 1 : 0;
            for (const SheetBox &b : layout.boxes) {
                const bool keyed = std::find(key.begin(), key.end(), b.option) != key.end();
                if (b.task == task && keyed != wrong) {
                    pencil(page.grey, frame, b.rect);
                    if (wrong)
                        break;
                }
            }
        }
        const int pupil = 3 + 11 * n;
        for (const PupilBox &b : layout.pupil_boxes)
            if (b.digit == (b.column == 1 ? pupil / 10 : pupil % 10))
                pencil(page.grey, frame, b.rect);
        std::filesystem::path scan = out / ("scan " + std::to_string(n + 1) + ".png");
        cv::imwrite(scan.string(), page.grey);
        scans.push_back(scan.string());
    });
    return scans;
}

/// The sheets of the PDF filled in by a class of pupils 1, 2, 3... of rising strength: a task is
/// right with a chance that grows with the pupil and falls with the task's number, else a wrong
/// box is ticked (the teacher's verdict on an open answer); the last pupil's open answers are
/// left for the teacher. Graded into the store.
void grade_class(const std::filesystem::path &store_file, const std::filesystem::path &pdf,
                 const std::filesystem::path &out) {
    SeriesStore store = SeriesStore::open(store_file);
    const SheetLayout frame_of = *store.sheet_layout(*store.first_sheet(), 1);
    const int count = store.summary().variants;
    std::vector<std::filesystem::path> scans;
    std::mt19937 random(11);
    read_scan_pages(read_scan_bytes(pdf), [&](ScanPage &page) {
        SheetFrame frame;
        SeriesStore::PageReading r;
        try {
            r = read_sheet(store, store.summary().id, frame_of, page, &frame);
        } catch (const Refused &) {
            return;
        }
        const SheetLayout layout = *store.sheet_layout(r.variant, 1);
        const int n = static_cast<int>(scans.size());
        const double strength = 0.25 + 0.7 * n / std::max(1, count - 1);
        for (const auto &[task, key] : layout.key) {
            const bool open = key.size() == 1 && key[0] == "верно";
            if (open && n == count - 1)
                continue;
            const double chance = std::clamp(strength + 0.35 - 0.05 * task, 0.05, 0.98);
            const bool right = std::uniform_real_distribution<double>(0, 1)(random) < chance;
            std::vector<const SheetBox *> keyed, others;
            for (const SheetBox &b : layout.boxes)
                if (b.task == task)
                    (std::find(key.begin(), key.end(), b.option) != key.end() ? keyed : others).push_back(&b);
            if (open) {
                for (const SheetBox *b : right ? keyed : others)
                    pencil(page.grey, frame, b->rect);
                continue;
            }
            if (right || others.empty()) {
                for (const SheetBox *b : keyed)
                    pencil(page.grey, frame, b->rect);
            } else {
                // The wrong answers lean to one option, as a class's common mistake does.
                const std::size_t pick =
                    std::uniform_real_distribution<double>(0, 1)(random) < 0.6 ? 0 : others.size() - 1;
                pencil(page.grey, frame, others[pick]->rect);
            }
        }
        const int pupil = n + 1;
        for (const PupilBox &b : layout.pupil_boxes)
            if (b.digit == (b.column == 1 ? pupil / 10 : pupil % 10))
                pencil(page.grey, frame, b.rect);
        std::filesystem::path scan = out / ("class " + std::to_string(n + 1) + ".png");
        cv::imwrite(scan.string(), page.grey);
        scans.push_back(scan);
    });
    grade_scans(store, scans, [](const PageOutcome &) {});
}

/// The results dialog over the graded class, and its report saved beside the screenshots.
bool shoot_results(MainWindow &window, const QDir &out, const std::filesystem::path &store,
                   const std::filesystem::path &pdf) {
    std::filesystem::path scans_folder = std::filesystem::absolute(out.filePath("class").toStdString());
    std::filesystem::create_directories(scans_folder);
    grade_class(store, pdf, scans_folder);
    window.findChild<QAction *>("menu_results")->trigger();
    settle();
    ResultsDialog *results = window.results_dialog();
    results->open_store(store);
    results->save_report(std::filesystem::absolute(out.filePath("report.pdf").toStdString()));
    results->save_slips(std::filesystem::absolute(out.filePath("slips.pdf").toStdString()));
    bool ok = shoot(results, out, "results.png");
    results->close();
    settle();
    return ok;
}

/// The scan review dialog after grading the filled sheets, the sheet that waits for the teacher
/// chosen.
bool shoot_review(MainWindow &window, const QDir &out, const std::filesystem::path &store,
                  const std::filesystem::path &pdf) {
    std::filesystem::path scans_folder = std::filesystem::absolute(out.filePath("scans").toStdString());
    std::filesystem::create_directories(scans_folder);
    std::vector<std::string> scans = fill_sheets(store, pdf, scans_folder);
    window.findChild<QAction *>("menu_scan_review")->trigger();
    settle();
    ScanReviewDialog *review = window.scan_review();
    review->open_store(store);
    review->choose_scans(scans);
    review->start_grading();
    while (review->grading())
        settle();
    for (std::size_t i = 0; i < review->sheets().size(); ++i)
        if (review->sheets()[i].grade.needs_review())
            review->select_sheet(static_cast<int>(i));
    bool ok = shoot(review, out, "scan_review.png");
    review->close();
    settle();
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (argc != 3 && argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: varitask_screenshots OUT_DIR BLOCK_WITH_A_FORMULA.zbk [SERIES.vtseries "
                             "SHEETS.pdf [CLASS.vtseries CLASS.pdf]]\n");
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
    if (argc >= 5)
        ok &=
            shoot_review(window, out, std::filesystem::absolute(argv[3]), std::filesystem::absolute(argv[4]));
    if (argc == 7)
        ok &= shoot_results(window, out, std::filesystem::absolute(argv[5]),
                            std::filesystem::absolute(argv[6]));
    return ok ? 0 : 1;
}
