// The press of the main window: Command3 and the three exports of the "Файл" menu run the same
// press, with the busy pointer and Command3 disabled, repainting between the variants of a series;
// the status bar then names what was written.
#include "app/main_window.h"

#include "app/qt_text.h"
#include "core/operation.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "outputs/press_outputs.h"
#include "platform/canvas_qt.h"
#include "store/series_store.h"
#include "window/form_input.h"
#include "window/window_press.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace varitask::app {
namespace {

/// The variant document among the files a press wrote: the last kroN.html, else the last file.
std::filesystem::path variant_document(const std::vector<std::filesystem::path> &written) {
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        std::string name = it->filename().string();
        if (name.rfind("kro", 0) == 0 && it->extension() == ".html" && name != "kro_otv.html")
            return *it;
    }
    return written.empty() ? std::filesystem::path() : written.back();
}

} // namespace

PressOutcome MainWindow::run_press(bool whole_series, const std::vector<SeriesSink *> &exports,
                                   std::optional<std::uint64_t> seed,
                                   std::function<void(PressHooks &, HtmlDocuments &)> before) {
    begin_press(state_);
    show_model();
    command3_->repaint();
    WindowPress how;
    how.whole_series = whole_series;
    how.exports = exports;
    how.seed = seed;
    how.before = std::move(before);
    how.pictures = [] { return std::make_unique<QtCanvas>(); };
    how.progress = [&](const Variant &v, int, int) {
        // The window repaints between the variants of a series: the counter and the bar move.
        Form1Controls f = state_.form;
        f.busy = true;
        f.Command3.enabled = false;
        show_form(f, false);
        QString done = QString::fromUtf8("Записан вариант ") + qt_text(v.number_text);
        if (state_.form.Check4.ticked)
            done += QString::fromUtf8(" из ") + qt_text(state_.form.Text5.caption).trimmed() +
                    QString::fromUtf8("…");
        status_path_->setText(done);
        open_variant_->hide();
        open_folder_->hide();
        central_->repaint();
        statusBar()->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    how.stop = &stop_press_;
    stop_press_ = false;
    pressing_ = true;
    PressOutcome outcome = press_command3(state_, services_, how);
    pressing_ = false;
    end_press(state_);
    show_model();
    if (close_after_press_)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return outcome;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!pressing_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A series is being written: stop it after the variant being written, then close.
    event->ignore();
    bool stop = ask_stop_
                    ? ask_stop_()
                    : QMessageBox::question(this, QString::fromUtf8("Varitask"),
                                            QString::fromUtf8("Идёт запись серии вариантов. Остановить её "
                                                              "после варианта, который пишется сейчас, и "
                                                              "закрыть окно?")) == QMessageBox::Yes;
    if (stop) {
        stop_press_ = true;
        close_after_press_ = true;
    }
}

void MainWindow::press() {
    PressOutcome outcome = run_press(false, {});
    show_written(outcome.written, outcome.variants_written);
    show_warnings(outcome);
    if (!outcome.refusal.empty())
        show_message(outcome.refusal);
}

void MainWindow::show_warnings(const PressOutcome &outcome) {
    if (outcome.interrupted)
        status_path_->setText(QString::fromUtf8("Запись серии остановлена после варианта %1 из %2")
                                  .arg(outcome.variants_written)
                                  .arg(outcome.variants_asked));
    if (!outcome.warnings.empty())
        status_path_->setText(status_path_->text() + QString::fromUtf8(" — ") +
                              QString::fromStdString(outcome.warnings.front()));
}

void MainWindow::export_series(ExportKind kind, const std::filesystem::path &file, bool sheets) {
    std::unique_ptr<PressOutputs> outputs;
    std::optional<std::uint64_t> seed;
    try {
        OutputsAsked asked;
        if (kind == ExportKind::pdf) {
            asked.pdf = file;
            asked.sheets = sheets;
        } else if (kind == ExportKind::csv) {
            asked.key_csv = file;
        } else {
            asked.moodle = file;
            // The bank's category is named as the teacher named the file.
            try {
                asked.moodle_category = to_cp1251(file.stem().string());
            } catch (const Refused &) {
                asked.moodle_category = state_.form.Text1.caption;
            }
        }
        PressRequest request = window_press_request(state_, true);
        request.seed = std::nullopt;
        StorePlan plan;
        if (asked.sheets) {
            // The sheets are read back through the series store beside the PDF.
            asked.series = file;
            asked.series.replace_extension(".vtseries");
            plan = continue_series(asked, request, request.first);
            seed = plan.exists ? plan.seed : RandomStream::clock_seed();
            request.seed = seed;
        }
        // Created first: a path that cannot be written refuses before any variant is.
        outputs = std::make_unique<PressOutputs>(asked, request, plan);
    } catch (const Refused &refused) {
        show_message(refused.what());
        return;
    }
    // A continued series writes its PDF whole again (the window keeps kro_otv.html's answers itself).
    PressOutcome outcome =
        run_press(true, outputs->sinks(), seed, [&](PressHooks &hooks, HtmlDocuments &html) {
            outputs->continue_files(hooks, html, false);
        });
    if (outcome.refusal.empty() && !outcome.interrupted) {
        try {
            outputs->after_commit();
        } catch (const Refused &refused) {
            outcome.refusal = refused.what();
        }
    }
    outputs->drop_exports(); // an unfinished export removes its temporary files
    if (outcome.exported.empty())
        show_written(outcome.written, outcome.variants_written);
    else
        show_exported(outcome.exported, outcome.variants_written);
    show_warnings(outcome);
    if (!outcome.refusal.empty())
        show_message(outcome.refusal);
}

void MainWindow::choose_export(ExportKind kind) {
    struct Choice {
        const char *title, *filter, *suffix, *name;
    };
    static const Choice choices[] = {
        {"Экспорт серии в PDF", "PDF (*.pdf)", "pdf", "varitask.pdf"},
        {"Экспорт в Moodle XML", "Moodle XML (*.xml)", "xml", "varitask.xml"},
        {"Экспорт ключа в CSV", "CSV (*.csv)", "csv", "varitask.csv"},
    };
    const Choice &c = choices[static_cast<int>(kind)];
    QFileDialog dialog(this, QString::fromUtf8(c.title), qt_path(folders_.work), QString::fromUtf8(c.filter));
    dialog.setObjectName("export_dialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(c.suffix);
    dialog.selectFile(c.name);
    QCheckBox *sheets = nullptr;
    if (kind == ExportKind::pdf) {
        // Qt's own dialog, so that the choice of answer sheets stands in it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        sheets = new QCheckBox(QString::fromUtf8("С бланками ответов"), &dialog);
        sheets->setObjectName("export_sheets");
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(sheets, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    export_series(kind, fs_from_qt(dialog.selectedFiles().front()), sheets != nullptr && sheets->isChecked());
}

void MainWindow::show_status(const QString &text, const std::filesystem::path &file,
                             const std::filesystem::path &folder, const QString &open_caption) {
    last_written_ = file;
    last_folder_ = folder;
    status_path_->setText(text);
    open_variant_->setText(open_caption);
    open_variant_->show();
    open_folder_->show();
}

void MainWindow::show_written(const std::vector<std::filesystem::path> &written, int variants) {
    if (written.empty())
        return;
    std::filesystem::path document = variant_document(written);
    QString text = variants > 1 ? QString::fromUtf8("Написано вариантов: %1, последний: ").arg(variants)
                                : QString::fromUtf8("Записан вариант: ");
    show_status(text + qt_path(document), document, folders_.work, QString::fromUtf8("Открыть вариант"));
}

void MainWindow::show_exported(const std::vector<std::filesystem::path> &files, int variants) {
    QStringList names;
    for (const std::filesystem::path &f : files)
        names << qt_path(f);
    QString text = QString::fromUtf8("Вариантов: %1, экспорт: ").arg(variants) + names.join(", ");
    std::filesystem::path folder = std::filesystem::absolute(files.front()).parent_path();
    show_status(text, files.front(), folder, QString::fromUtf8("Открыть файл"));
}

} // namespace varitask::app
