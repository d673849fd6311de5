#pragma once

#include "app/sheet_view.h"
#include "grading/grading.h"
#include "window/scan_review.h"

#include <QDialog>
#include <QImage>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QGroupBox;
class QScrollArea;

namespace varitask::app {

/// "Проверка бланков…": the teacher chooses a series store and the scans, the scans are graded
/// into the store on a thread of their own (a bar shows how far), the sheets stand in a table and
/// the refused pages beside it; a sheet chosen shows its page with its boxes, a click on a box
/// corrects its task in the store and the sheet is graded again at once; "Сохранить оценки"
/// writes the grade table. Closed during a run, it stops after the page being read: every page
/// graded by then is in the store.
/// The store chosen is also the dialog's property "store_file" (a path; empty before one is), which
/// the window reads through QObject: the dialog's own code is in the grading module.
class ScanReviewDialog : public QDialog {
public:
    ScanReviewDialog(std::filesystem::path folder, QWidget *parent = nullptr);
    ~ScanReviewDialog() override;

    /// The events, as the controls send them (and the tests).
    void open_store(const std::filesystem::path &file);
    void choose_scans(const std::vector<std::string> &names); ///< files and folders
    void start_grading();
    /// A refused sheet whose codes cannot be read graded again as the variant the teacher names
    /// (a double click on its row asks for it).
    void assign(std::size_t refused_row, int variant);
    void stop_grading();
    void select_sheet(int row);
    void correct(const ReviewBox &box);
    void save_grades(const std::filesystem::path &csv);

    bool grading() const { return running_; }
    bool stop_requested() const { return stop_.load(); }
    const std::vector<StoredSheet> &sheets() const { return sheets_; }
    const std::vector<RefusedRow> &refused() const { return refused_; }
    SheetView *view() const { return view_; }

    /// Heard on the grading thread after each page has been stored and handed to the window.
    void set_page_hook(std::function<void(const PageOutcome &)> hook) { page_hook_ = std::move(hook); }

    void reject() override;

private:
    struct Arrived {
        PageOutcome outcome; ///< without its pointers
        std::string hash;
        QImage image;
    };
    using ImageKey = std::pair<std::string, int>; ///< scan hash, page

    void build();
    void connect_controls();
    void run(std::filesystem::path store, std::vector<std::filesystem::path> scans, Assignments assigned);
    void start_run(std::vector<std::filesystem::path> scans, Assignments assigned);
    void page_arrived(const Arrived &page);
    void file_done(int files);
    void finished(const std::string &refusal);
    void reload();
    void show_tables();
    void show_selected();
    /// Brings the first box that waits for the teacher into view (else the top of the page).
    void scroll_to_unclear();
    void show_buttons();
    void keep_image(const ImageKey &key, QImage image);
    void show_message(const QString &text);

    std::filesystem::path folder_;
    std::filesystem::path store_file_;
    std::optional<SeriesStore> store_;
    std::vector<std::string> scan_names_;
    std::vector<StoredSheet> sheets_;
    std::vector<RefusedRow> refused_;
    std::optional<ImageKey> selected_;
    std::map<ImageKey, QImage> images_;
    std::map<ImageKey, QString> unreadable_; ///< pages whose scan could not be read again, and why
    std::deque<ImageKey> image_order_;
    int graded_pages_ = 0;

    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool running_ = false, close_when_done_ = false, reload_pending_ = false;
    std::function<void(const PageOutcome &)> page_hook_;

    QLineEdit *store_path_ = nullptr;
    QLabel *scans_label_ = nullptr, *status_ = nullptr, *caption_ = nullptr;
    QPushButton *choose_store_ = nullptr, *choose_files_ = nullptr, *choose_folder_ = nullptr,
                *start_ = nullptr, *stop_button_ = nullptr, *save_ = nullptr, *close_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QTableWidget *table_ = nullptr, *refused_table_ = nullptr;
    QGroupBox *refused_box_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    SheetView *view_ = nullptr;
};

} // namespace varitask::app
