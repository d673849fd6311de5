// The press of the main window: Command3 and the two exports of the "Файл" menu run the same
// press, with the busy pointer and Command3 disabled, repainting between the variants of a series;
// the status bar then names what was written.
#include "app/main_window.h"

#include "app/qt_text.h"
#include "core/operation.h"
#include "core/refused.h"
#include "exports/series_export.h"
#include "tasks/form_input.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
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

PressResult MainWindow::run_press(const std::function<void(const Variant &)> &feed) {
    begin_press(state_);
    show_model();
    command3_->repaint();
    PressResult result;
    PressHooks hooks;
    hooks.after_variant = [&](const ProgramState &s, const Variant &v) {
        // The window repaints between the variants of a series: the counter and the bar move.
        Form1Controls f = s.form;
        f.busy = true;
        f.Command3.enabled = false;
        show_form(f, false);
        QString done = QString::fromUtf8("Записан вариант ") + qt_text(v.number_text);
        if (s.form.Check4.ticked)
            done += QString::fromUtf8(" из ") + qt_text(s.form.Text5.caption).trimmed() + QString::fromUtf8("…");
        status_path_->setText(done);
        open_variant_->hide();
        open_folder_->hide();
        central_->repaint();
        statusBar()->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (feed)
            feed(v);
    };
    std::string message =
        run_operation(state_, [&](ProgramState &s) { result = press_command3(s, services_, hooks); });
    end_press(state_);
    show_model();
    if (!message.empty())
        result.refusal = message;
    return result;
}

void MainWindow::press() {
    PressResult result = run_press({});
    show_written(result.written, result.variants_written);
    if (!result.refusal.empty())
        show_message(result.refusal);
}

void MainWindow::export_series(ExportKind kind, const std::filesystem::path &file) {
    std::vector<std::unique_ptr<SeriesExport>> exports;
    try {
        // Created first: a path that cannot be written refuses before any variant is.
        if (kind == ExportKind::pdf) {
            exports.push_back(pdf_export(file));
        } else {
            // The bank's category is named as the teacher named the file.
            std::string name;
            try {
                name = to_cp1251(file.stem().string());
            } catch (const Refused &) {
                name = state_.form.Text1.caption;
            }
            exports.push_back(moodle_export(file, name));
        }
    } catch (const Refused &refused) {
        show_message(refused.what());
        return;
    }
    exports = in_background(std::move(exports)); // written on a thread of its own beside the press
    PressResult result = run_press([&](const Variant &v) { exports.front()->add(v); });
    std::vector<std::filesystem::path> files;
    if (result.refusal.empty()) {
        try {
            files = finish_all(exports);
        } catch (const Refused &refused) {
            result.refusal = refused.what();
        }
    }
    exports.clear(); // an unfinished export removes its temporary files
    if (files.empty())
        show_written(result.written, result.variants_written);
    else
        show_exported(files, result.variants_written);
    if (!result.refusal.empty())
        show_message(result.refusal);
}

void MainWindow::choose_export(ExportKind kind) {
    bool pdf = kind == ExportKind::pdf;
    QFileDialog dialog(this, pdf ? QString::fromUtf8("Экспорт серии в PDF") : QString::fromUtf8("Экспорт в Moodle XML"),
                       qt_path(folders_.work),
                       pdf ? QString::fromUtf8("PDF (*.pdf)") : QString::fromUtf8("Moodle XML (*.xml)"));
    dialog.setObjectName("export_dialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(pdf ? "pdf" : "xml");
    dialog.selectFile(pdf ? "varitask.pdf" : "varitask.xml");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    export_series(kind, fs_from_qt(dialog.selectedFiles().front()));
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
