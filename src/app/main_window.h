#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "variants/html_documents.h"
#include "variants/press.h"
#include "window/chooser.h"
#include "window/window_state.h"

#include <QMainWindow>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;

namespace varitask {
class Canvas;
}

namespace varitask::app {

class ChooserDialog;
class HtmlView;
class ScanReviewDialog;
class ResultsDialog;

/// The three exports of the "Файл" menu: the pupils' copies of a series as PDF (with the key
/// beside them, and with answer sheets a series store beside it), a Moodle XML question bank, and
/// the key as CSV.
enum class ExportKind { pdf, moodle, csv };

/// Where the window writes and what it ships with.
struct WindowFolders {
    std::filesystem::path work;    ///< variants, pictures, www_2.bmp of the preview
    std::filesystem::path program; ///< spravka.htm, fon.JPG, pictures/, blocks/
};

/// Form1, the main window: a thin view over its WindowState. Every event calls a window
/// operation (the engine's operations through it, as the command line calls them), then the
/// window shows the controls' model (state.form).
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(WindowFolders folders, QWidget *parent = nullptr);
    ~MainWindow() override;

    WindowState &state() { return state_; }
    const WindowFolders &folders() const { return folders_; }

    /// Shows every control as the model says; `reload_html` shows the document again even when
    /// its text is the same (a preview step rewrites www_2.bmp under the same name).
    void show_model(bool reload_html = false);

    /// What the window does each time it becomes active: the chooser's hand-off.
    void activate();

    /// The events of the menus and buttons.
    void open_chooser(ChooserMode mode);
    void preview(bool next);
    void press();

    /// "Экспорт серии в PDF…" / "Экспорт в Moodle XML…" / "Экспорт ключа в CSV…" with the file
    /// chosen: the press of the series the teacher asked for (the extra panel's count with Check4
    /// ticked, else one variant), its HTML files written as Command3 writes them and each variant
    /// fed to the export too. A path that cannot be written is refused before anything is written; a refused
    /// press leaves no export behind.
    /// With `sheets` (a PDF "С бланками ответов"): an answer sheet after each variant, and the
    /// series store FILE.vtseries beside the PDF, made anew or continued.
    void export_series(ExportKind kind, const std::filesystem::path &file, bool sheets = false);

    /// The menu item: asks for the file, then export_series.
    void choose_export(ExportKind kind);
    void show_about();
    void show_help();
    /// "Проверка бланков…": the scan review dialog (one at a time).
    void open_scan_review();
    /// "Итоги…": the results of the graded sheets of a series (the store the review has open, if any).
    void open_results();

    /// The chooser while it is shown, else nullptr.
    ChooserDialog *chooser() const { return chooser_; }
    /// The scan review dialog while it is shown, else nullptr.
    ScanReviewDialog *scan_review() const { return scan_review_; }
    ResultsDialog *results_dialog() const { return results_; }
    HtmlView *html_view() const { return html_; }

    /// The drives the chooser lists (the system's by default).
    void set_drives(std::vector<std::filesystem::path> drives) { drives_ = std::move(drives); }

    /// How a written variant or the working folder is opened (the system's browser or file
    /// manager by default).
    void set_url_opener(std::function<void(const QUrl &)> opener) { open_url_ = std::move(opener); }

    /// How closing the window during a series asks whether to stop it (a message box by default);
    /// true stops the series after the variant being written, then the window closes.
    void set_stop_question(std::function<bool()> ask) { ask_stop_ = std::move(ask); }

    /// The file the last press or export wrote (its variant document or export file), empty
    /// before the first; and the folder "Открыть папку" opens.
    const std::filesystem::path &last_written() const { return last_written_; }
    const std::filesystem::path &last_folder() const { return last_folder_; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    template <typename Operation> void forward(Operation &&op);
    void show_message(const std::string &utf8);
    void show_form(const Form1Controls &f, bool reload_html);
    void build_menus();
    void build_controls(QWidget *central);
    void build_status_bar();
    void connect_controls();
    /// One press with the busy pointer and Command3 disabled, repainting between the variants of
    /// a series; `exports` get each variant after its HTML documents. Returns what the press did,
    /// its refusal (if any) in `refusal`. `before` is handed the press's hooks and documents
    /// before it starts (see WindowPress::before).
    PressOutcome run_press(bool whole_series, const std::vector<SeriesSink *> &exports,
                           std::optional<std::uint64_t> seed = {},
                           std::function<void(PressHooks &, HtmlDocuments &)> before = {});
    void show_written(const std::vector<std::filesystem::path> &written, int variants);
    /// A warning of the press (a variant that holds no task) after the status text.
    void show_warnings(const PressOutcome &outcome);
    void show_exported(const std::vector<std::filesystem::path> &files, int variants);
    void show_status(const QString &text, const std::filesystem::path &file,
                     const std::filesystem::path &folder, const QString &open_caption);

    WindowFolders folders_;
    std::unique_ptr<Canvas> canvas_;
    Services services_;
    RandomStream preview_draws_; ///< the preview's numbers, reseeded from the clock at every step
    WindowState state_;
    std::vector<std::filesystem::path> drives_;
    std::function<void(const QUrl &)> open_url_;
    std::function<bool()> ask_stop_;
    std::atomic<bool> stop_press_{false}; ///< set when the teacher closes the window during a series
    bool pressing_ = false, close_after_press_ = false;
    std::filesystem::path last_written_, last_folder_;
    std::string shown_html_;
    bool html_shown_ = false;
    bool busy_cursor_ = false;
    ChooserDialog *chooser_ = nullptr;
    ScanReviewDialog *scan_review_ = nullptr;
    ResultsDialog *results_ = nullptr;

    QWidget *central_ = nullptr;
    QLabel *text1_ = nullptr;
    HtmlView *html_ = nullptr;
    QPushButton *command1_ = nullptr, *command2_ = nullptr, *command3_ = nullptr, *command4_ = nullptr,
                *command5_ = nullptr, *command6_ = nullptr;
    std::array<QCheckBox *, 15> check1_{};
    QCheckBox *check2_ = nullptr, *check3_ = nullptr, *check4_ = nullptr, *check5_ = nullptr,
              *check6_ = nullptr;
    QGroupBox *frame_tasks_ = nullptr, *frame_added_ = nullptr, *frame_answers_ = nullptr;
    QLineEdit *text3_ = nullptr, *text5_ = nullptr, *text6_ = nullptr, *text7_ = nullptr;
    QLabel *text3_label_ = nullptr, *text5_label_ = nullptr, *text6_label_ = nullptr;
    QFrame *shape6_ = nullptr, *shape7_ = nullptr;
    QAction *menu_file_ = nullptr, *menu_project_ = nullptr, *menu_help_ = nullptr;
    QAction *open_block_ = nullptr, *new_project_ = nullptr, *save_project_ = nullptr,
            *open_project_ = nullptr, *export_pdf_ = nullptr, *export_moodle_ = nullptr,
            *export_csv_ = nullptr, *scan_review_action_ = nullptr, *results_action_ = nullptr,
            *exit_ = nullptr, *about_ = nullptr, *help_page_ = nullptr;
    QLabel *status_path_ = nullptr;
    QLabel *preview_answer_ = nullptr; ///< the answer a variant would key for the previewed numbers
    QPushButton *open_variant_ = nullptr, *open_folder_ = nullptr;
};

} // namespace varitask::app
