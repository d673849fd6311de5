// The results dialog: the class's figures over the store, its charts and tables, the PDFs.
#include "app/results_dialog.h"

#include "app/qt_text.h"
#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "results/charts.h"
#include "results/documents.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace varitask::app {
namespace {

QTableWidgetItem *cell(const std::string &text, bool number = false) {
    auto *item = new QTableWidgetItem(qt_utf8(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QTableWidget *table(QWidget *parent, const char *name, const QStringList &headers) {
    auto *t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
    return t;
}

} // namespace

ResultsChart::ResultsChart(Kind kind, QWidget *parent) : QWidget(parent), kind_(kind) {
    setMinimumSize(320, 220);
}

void ResultsChart::show_results(const ClassResults *results) {
    results_ = results;
    update();
}

void ResultsChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    if (results_ == nullptr || results_->pupils.empty())
        return;
    // The charts are drawn in points, as on a page: 1 pixel a point at the widget's size.
    const QRectF area(4, 4, width() - 8, height() - 8);
    if (kind_ == Kind::histogram)
        draw_score_histogram(p, area, *results_);
    else
        draw_task_bars(p, area, *results_);
}

ResultsDialog::ResultsDialog(std::filesystem::path folder, QWidget *parent)
    : QDialog(parent), folder_(std::move(folder)) {
    setObjectName("results_dialog");
    setWindowTitle(QString::fromUtf8("Итоги"));
    build();
    connect_controls();
    show_results();
}

void ResultsDialog::build() {
    auto *layout = new QVBoxLayout(this);
    auto *store_row = new QHBoxLayout;
    store_row->addWidget(new QLabel(QString::fromUtf8("Серия:"), this));
    store_path_ = new QLineEdit(this);
    store_path_->setObjectName("results_store");
    store_path_->setReadOnly(true);
    store_path_->setPlaceholderText(QString::fromUtf8("файл серии (*.vtseries) с проверенными бланками"));
    store_row->addWidget(store_path_, 1);
    choose_store_ = new QPushButton(QString::fromUtf8("Выбрать серию…"), this);
    choose_store_->setObjectName("results_choose_store");
    store_row->addWidget(choose_store_);
    layout->addLayout(store_row);

    auto *options_row = new QHBoxLayout;
    options_row->addWidget(new QLabel(QString::fromUtf8("Шкала оценок:"), this));
    marks_ = new QLineEdit(this);
    marks_->setObjectName("results_marks");
    marks_->setToolTip(QString::fromUtf8("наименьший процент максимума для оценок 3, 4 и 5: 3:50,4:70,5:85"));
    marks_->setText(qt_utf8(marks_text(MarkScale{})));
    options_row->addWidget(marks_);
    apply_marks_ = new QPushButton(QString::fromUtf8("Применить"), this);
    apply_marks_->setObjectName("results_apply_marks");
    options_row->addWidget(apply_marks_);
    options_row->addSpacing(16);
    options_row->addWidget(new QLabel(QString::fromUtf8("Список класса:"), this));
    class_path_ = new QLineEdit(this);
    class_path_->setObjectName("results_class_list");
    class_path_->setReadOnly(true);
    class_path_->setPlaceholderText(QString::fromUtf8("номер;имя[;id] — необязательно"));
    options_row->addWidget(class_path_, 1);
    choose_class_ = new QPushButton(QString::fromUtf8("Выбрать…"), this);
    choose_class_->setObjectName("results_choose_class");
    options_row->addWidget(choose_class_);
    layout->addLayout(options_row);

    summary_ = new QLabel(this);
    summary_->setObjectName("results_summary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);

    auto *charts = new QHBoxLayout;
    histogram_ = new ResultsChart(ResultsChart::Kind::histogram, this);
    histogram_->setObjectName("results_histogram");
    task_bars_ = new ResultsChart(ResultsChart::Kind::task_bars, this);
    task_bars_->setObjectName("results_task_bars");
    charts->addWidget(histogram_, 1);
    charts->addWidget(task_bars_, 1);
    layout->addLayout(charts, 3);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName("results_tabs");
    tasks_ = table(tabs, "results_tasks",
                   {QString::fromUtf8("Задание"), QString::fromUtf8("Верно"), QString::fromUtf8("Листков"),
                    QString::fromUtf8("Ждут"), QString::fromUtf8("Пусто"), QString::fromUtf8("Различение"),
                    QString::fromUtf8("Что выбирали")});
    pupils_ = table(tabs, "results_pupils",
                    {QString::fromUtf8("№"), QString::fromUtf8("Ученик"), QString::fromUtf8("Вариант"),
                     QString::fromUtf8("Баллы"), QString::fromUtf8("%"), QString::fromUtf8("Оценка"),
                     QString::fromUtf8("Неверно"), QString::fromUtf8("Ждут")});
    tabs->addTab(tasks_, QString::fromUtf8("Задания"));
    tabs->addTab(pupils_, QString::fromUtf8("Ученики"));
    layout->addWidget(tabs, 2);

    auto *buttons = new QHBoxLayout;
    reload_ = new QPushButton(QString::fromUtf8("Обновить"), this);
    reload_->setObjectName("results_reload");
    save_report_ = new QPushButton(QString::fromUtf8("Сохранить отчёт…"), this);
    save_report_->setObjectName("results_save_report");
    save_slips_ = new QPushButton(QString::fromUtf8("Сохранить листки…"), this);
    save_slips_->setObjectName("results_save_slips");
    close_ = new QPushButton(QString::fromUtf8("Закрыть"), this);
    close_->setObjectName("results_close");
    status_ = new QLabel(this);
    status_->setObjectName("results_status");
    buttons->addWidget(reload_);
    buttons->addWidget(save_report_);
    buttons->addWidget(save_slips_);
    buttons->addWidget(status_, 1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    resize(1100, 780);
}

void ResultsDialog::connect_controls() {
    connect(choose_store_, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getOpenFileName(this, QString::fromUtf8("Серия"), qt_path(folder_),
                                                    QString::fromUtf8("Серии (*.vtseries)"));
        if (!file.isEmpty())
            open_store(fs_from_qt(file));
    });
    connect(choose_class_, &QPushButton::clicked, this, [this] {
        QString file =
            QFileDialog::getOpenFileName(this, QString::fromUtf8("Список класса"), qt_path(folder_),
                                         QString::fromUtf8("Списки (*.csv *.txt)"));
        if (!file.isEmpty())
            open_class_list(fs_from_qt(file));
    });
    connect(apply_marks_, &QPushButton::clicked, this, [this] { apply_marks(marks_->text().toStdString()); });
    connect(marks_, &QLineEdit::returnPressed, this, [this] { apply_marks(marks_->text().toStdString()); });
    connect(reload_, &QPushButton::clicked, this, &ResultsDialog::reload);
    connect(save_report_, &QPushButton::clicked, this, [this] {
        QString file =
            QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить отчёт"),
                                         qt_path(folder_ / "report.pdf"), QString::fromUtf8("PDF (*.pdf)"));
        if (!file.isEmpty())
            save_report(fs_from_qt(file));
    });
    connect(save_slips_, &QPushButton::clicked, this, [this] {
        QString file =
            QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить листки"),
                                         qt_path(folder_ / "slips.pdf"), QString::fromUtf8("PDF (*.pdf)"));
        if (!file.isEmpty())
            save_slips(fs_from_qt(file));
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void ResultsDialog::open_store(const std::filesystem::path &file) {
    store_file_ = file;
    store_path_->setText(qt_path(file));
    try {
        SeriesStore store = SeriesStore::open(file);
        marks_->setText(qt_utf8(marks_text(series_marks(store, std::nullopt))));
    } catch (const Refused &) {
        // reload says why
    }
    reload();
}

void ResultsDialog::open_class_list(const std::filesystem::path &file) {
    try {
        names_ = read_class_pupils(file);
    } catch (const Refused &e) {
        show_message(qt_utf8(e.what()));
        return;
    }
    class_list_ = file;
    class_path_->setText(qt_path(file));
    reload();
}

void ResultsDialog::apply_marks(const std::string &text) {
    if (store_file_.empty())
        return;
    try {
        SeriesStore store = SeriesStore::open(store_file_);
        series_marks(store, text);
    } catch (const Refused &e) {
        show_message(qt_utf8(e.what()));
        return;
    }
    reload();
    status_->setText(QString::fromUtf8("Шкала оценок сохранена в серии: ") + qt_utf8(text));
}

void ResultsDialog::reload() {
    results_.reset();
    sheets_.clear();
    error_.clear();
    if (!store_file_.empty()) {
        try {
            SeriesStore store = SeriesStore::open(store_file_);
            const MarkScale scale = series_marks(store, std::nullopt);
            sheets_ = graded_sheets(store);
            results_ = class_results(sheets_, scale, names_, store.summary().id);
            status_->clear();
        } catch (const Refused &e) {
            error_ = e.what();
        }
    }
    show_results();
}

void ResultsDialog::show_results() {
    const bool have = results_.has_value();
    save_report_->setEnabled(have);
    save_slips_->setEnabled(have);
    reload_->setEnabled(!store_file_.empty());
    apply_marks_->setEnabled(!store_file_.empty());
    histogram_->show_results(have ? &*results_ : nullptr);
    task_bars_->show_results(have ? &*results_ : nullptr);
    tasks_->setRowCount(0);
    pupils_->setRowCount(0);
    if (!have) {
        summary_->setText(store_file_.empty() ? QString::fromUtf8("Выберите серию с проверенными бланками.")
                                              : qt_utf8(error_));
        return;
    }
    const ClassResults &r = *results_;
    std::string text = "Проверено листков: " + std::to_string(r.pupils.size());
    if (r.waiting_sheets > 0)
        text += " (ждут решения учителя: " + std::to_string(r.waiting_sheets) + ")";
    char mean[64];
    std::snprintf(mean, sizeof mean, "%.1f из %d, медиана %.1f", r.mean, r.max_score, r.median);
    text += ". Средний балл: " + std::string(mean) + ". Оценки: «5» — " + std::to_string(r.marks[3]) +
            ", «4» — " + std::to_string(r.marks[2]) + ", «3» — " + std::to_string(r.marks[1]) + ", «2» — " +
            std::to_string(r.marks[0]) + ".";
    std::string hard;
    for (const ItemResult &i : r.items)
        if (i.sheets > 0 && i.right_share() < ClassResults::hard_share)
            hard += (hard.empty() ? "" : ", ") + std::to_string(i.task);
    text += " Меньше 40 % верных: " + (hard.empty() ? std::string("нет") : hard) + ".";
    if (!r.unnamed.empty())
        text += " В списке класса нет номеров " + numbers_text(r.unnamed) + ".";
    summary_->setText(qt_utf8(text));

    const std::vector<const ItemResult *> items = hardest_first(r);
    tasks_->setRowCount(static_cast<int>(items.size()));
    for (int row = 0; row < static_cast<int>(items.size()); ++row) {
        const ItemResult &i = *items[static_cast<std::size_t>(row)];
        std::string choices;
        for (const Choice &c : i.choices)
            choices += (choices.empty() ? "" : ";  ") + std::string(c.key ? "ключ " : "") + c.label + " — " +
                       std::to_string(c.count);
        std::string discrimination = "—";
        if (i.discrimination) {
            char d[32];
            std::snprintf(d, sizeof d, "%.2f", *i.discrimination);
            discrimination = d;
            if (*i.discrimination < 0)
                discrimination += " (слабые лучше)";
            else if (*i.discrimination < poor_discrimination)
                discrimination += " (слабо)";
        }
        tasks_->setItem(row, 0, cell(std::to_string(i.task), true));
        tasks_->setItem(row, 1, cell(share_text(i.right_share()), true));
        tasks_->setItem(row, 2, cell(std::to_string(i.sheets), true));
        tasks_->setItem(row, 3, cell(i.unsure > 0 ? std::to_string(i.unsure) : "", true));
        tasks_->setItem(row, 4, cell(share_text(i.blank_share()), true));
        auto *d = cell(discrimination, true);
        if (i.discrimination && *i.discrimination < poor_discrimination)
            d->setForeground(*i.discrimination < 0 ? QColor(200, 0, 0) : QColor(180, 110, 0));
        tasks_->setItem(row, 5, d);
        tasks_->setItem(row, 6, cell(choices));
    }
    pupils_->setRowCount(static_cast<int>(r.pupils.size()));
    for (int row = 0; row < static_cast<int>(r.pupils.size()); ++row) {
        const PupilResult &p = r.pupils[static_cast<std::size_t>(row)];
        std::vector<int> wrong;
        for (const WrongTask &w : p.wrong)
            wrong.push_back(w.task);
        pupils_->setItem(row, 0, cell(p.pupil ? std::to_string(*p.pupil) : "?", true));
        pupils_->setItem(row, 1, cell(p.name));
        pupils_->setItem(row, 2, cell(std::to_string(p.variant), true));
        pupils_->setItem(row, 3, cell(std::to_string(p.score) + " из " + std::to_string(p.max), true));
        pupils_->setItem(row, 4, cell(percent_text(p.percent), true));
        auto *mark = cell(std::to_string(p.mark), true);
        mark->setForeground(mark_colour(p.mark).darker(130));
        pupils_->setItem(row, 5, mark);
        pupils_->setItem(row, 6, cell(numbers_text(wrong)));
        pupils_->setItem(row, 7, cell(numbers_text(p.waiting)));
    }
}

bool ResultsDialog::save(const std::filesystem::path &file, const std::string &bytes, const QString &what) {
    try {
        remove_stale_temporaries_of(file, "the file");
        PendingFile out(file);
        out.write(bytes);
        out.commit();
    } catch (const Refused &e) {
        show_message(what + QString::fromUtf8(" не сохранены в файл %1:\n").arg(qt_path(file)) +
                     qt_utf8(e.what()));
        return false;
    }
    status_->setText(what + QString::fromUtf8(" сохранены: ") + qt_path(file));
    return true;
}

void ResultsDialog::save_report(const std::filesystem::path &pdf) {
    if (!results_)
        return;
    std::error_code ec;
    if (std::filesystem::exists(pdf, ec) && std::filesystem::equivalent(pdf, store_file_, ec)) {
        show_message(QString::fromUtf8("Отчёт не сохранён: %1 — это файл серии.").arg(qt_path(pdf)));
        return;
    }
    save(pdf, report_pdf(*results_), QString::fromUtf8("Итоги"));
}

void ResultsDialog::save_slips(const std::filesystem::path &pdf) {
    if (!results_)
        return;
    std::error_code ec;
    if (std::filesystem::exists(pdf, ec) && std::filesystem::equivalent(pdf, store_file_, ec)) {
        show_message(QString::fromUtf8("Листки не сохранены: %1 — это файл серии.").arg(qt_path(pdf)));
        return;
    }
    std::string bytes;
    std::vector<std::string> notes;
    try {
        SeriesStore store = SeriesStore::open(store_file_);
        bytes = slips_pdf(&store, sheets_, *results_, notes);
    } catch (const Refused &e) {
        show_message(qt_utf8(e.what()));
        return;
    }
    if (save(pdf, bytes, QString::fromUtf8("Листки")) && !notes.empty())
        status_->setText(status_->text() + QString::fromUtf8(" (сканов не найдено: ") +
                         QString::number(static_cast<int>(notes.size())) + ")");
}

ResultsDialog *make_results_dialog(const std::filesystem::path &folder, const std::filesystem::path &store,
                                   QWidget *parent) {
    auto *dialog = new ResultsDialog(folder, parent);
    if (!store.empty())
        dialog->open_store(store);
    return dialog;
}

QString ResultsDialog::status() const {
    return status_->text();
}

void ResultsDialog::show_message(const QString &text) {
    status_->setText(text);
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName("message");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace varitask::app
