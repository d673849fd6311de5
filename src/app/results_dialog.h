#pragma once

#include "results/results.h"

#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace varitask::app {

/// One of the results' charts, drawn by the same painter code as the report's pages.
class ResultsChart : public QWidget {
public:
    enum class Kind { histogram, task_bars };
    ResultsChart(Kind kind, QWidget *parent);
    void show_results(const ClassResults *results);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
    const ClassResults *results_ = nullptr;
};

/// "Итоги…": what the class did, from a series store: the summary, the histogram of scores and
/// the tasks' shares right, a table of the tasks (share right, discrimination, what was chosen)
/// and one of the pupils; the report and the slips saved as PDF. It reads what is graded so far,
/// so it can be opened while grading goes on and read again ("Обновить").
class ResultsDialog : public QDialog {
public:
    ResultsDialog(std::filesystem::path folder, QWidget *parent = nullptr);

    /// The events, as the controls send them (and the tests).
    void open_store(const std::filesystem::path &file);
    void open_class_list(const std::filesystem::path &file);
    void apply_marks(const std::string &text);
    void reload();
    void save_report(const std::filesystem::path &pdf);
    void save_slips(const std::filesystem::path &pdf);

    const std::optional<ClassResults> &results() const { return results_; }
    /// The last line of the status (what was saved, or why not).
    QString status() const;

private:
    void build();
    void connect_controls();
    void show_results();
    void show_message(const QString &text);
    /// Writes bytes under a temporary name and renames them into place; false (and says why)
    /// when it cannot.
    bool save(const std::filesystem::path &file, const std::string &bytes, const QString &what);

    std::filesystem::path folder_, store_file_, class_list_;
    std::map<int, ClassPupil> names_;
    std::string error_; ///< why the store shows no results
    std::optional<ClassResults> results_;
    std::vector<GradedSheet> sheets_;

    QLineEdit *store_path_ = nullptr, *marks_ = nullptr, *class_path_ = nullptr;
    QPushButton *choose_store_ = nullptr, *choose_class_ = nullptr, *apply_marks_ = nullptr,
                *reload_ = nullptr, *save_report_ = nullptr, *save_slips_ = nullptr, *close_ = nullptr;
    QLabel *summary_ = nullptr, *status_ = nullptr;
    ResultsChart *histogram_ = nullptr, *task_bars_ = nullptr;
    QTableWidget *tasks_ = nullptr, *pupils_ = nullptr;
};

/// A results dialog for the working folder, showing `store` when one is given (the code behind
/// new_results_dialog).
ResultsDialog *make_results_dialog(const std::filesystem::path &folder, const std::filesystem::path &store,
                                   QWidget *parent);

} // namespace varitask::app
