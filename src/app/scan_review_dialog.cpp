// The scan review dialog: the widgets over the grading, the store and the review's rules.
#include "app/scan_review_dialog.h"

#include "app/qt_text.h"
#include "app/sheet_view.h"
#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "grading/grade_reports.h"
#include "grading/sheet_image.h"
#include "results/marks.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace varitask::app {
namespace {

/// The page images of the review: enough to read a pencil mark, small enough to keep a class.
constexpr double view_dpi = 100;
/// Page images kept at once; the others are read again from their scans when chosen.
constexpr std::size_t images_kept = 48;

QImage qt_image(const cv::Mat &grey) {
    return QImage(grey.data, grey.cols, grey.rows, static_cast<qsizetype>(grey.step),
                  QImage::Format_Grayscale8)
        .copy();
}

QTableWidgetItem *cell(const std::string &text) {
    auto *item = new QTableWidgetItem(qt_utf8(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

ScanReviewDialog::ScanReviewDialog(std::filesystem::path folder, QWidget *parent)
    : QDialog(parent), folder_(std::move(folder)) {
    setObjectName("scan_review");
    setWindowTitle(QString::fromUtf8("Проверка бланков"));
    build();
    connect_controls();
    show_buttons();
}

ScanReviewDialog::~ScanReviewDialog() {
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void ScanReviewDialog::build() {
    auto *layout = new QVBoxLayout(this);

    auto *store_row = new QHBoxLayout;
    store_row->addWidget(new QLabel(QString::fromUtf8("Серия:"), this));
    store_path_ = new QLineEdit(this);
    store_path_->setObjectName("store_path");
    store_path_->setReadOnly(true);
    store_path_->setPlaceholderText(
        QString::fromUtf8("файл серии (*.vtseries), записанный с бланками ответов"));
    store_row->addWidget(store_path_, 1);
    choose_store_ = new QPushButton(QString::fromUtf8("Выбрать серию…"), this);
    choose_store_->setObjectName("choose_store");
    store_row->addWidget(choose_store_);
    layout->addLayout(store_row);

    auto *scan_row = new QHBoxLayout;
    scan_row->addWidget(new QLabel(QString::fromUtf8("Сканы:"), this));
    scans_label_ = new QLabel(QString::fromUtf8("не выбраны"), this);
    scans_label_->setObjectName("scans_label");
    scan_row->addWidget(scans_label_, 1);
    choose_files_ = new QPushButton(QString::fromUtf8("Файлы…"), this);
    choose_files_->setObjectName("choose_files");
    choose_folder_ = new QPushButton(QString::fromUtf8("Папка…"), this);
    choose_folder_->setObjectName("choose_folder");
    scan_row->addWidget(choose_files_);
    scan_row->addWidget(choose_folder_);
    layout->addLayout(scan_row);

    auto *run_row = new QHBoxLayout;
    start_ = new QPushButton(QString::fromUtf8("Проверить"), this);
    start_->setObjectName("start_grading");
    stop_button_ = new QPushButton(QString::fromUtf8("Остановить"), this);
    stop_button_->setObjectName("stop_grading");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setFormat(QString::fromUtf8("%v из %m сканов"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    run_row->addWidget(start_);
    run_row->addWidget(stop_button_);
    run_row->addWidget(progress_, 1);
    layout->addLayout(run_row);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(0, 7, left);
    table_->setObjectName("sheets");
    table_->setHorizontalHeaderLabels({QString::fromUtf8("Файл"), QString::fromUtf8("Стр."),
                                       QString::fromUtf8("Вариант"), QString::fromUtf8("Ученик"),
                                       QString::fromUtf8("Баллы"), QString::fromUtf8("Опознан"),
                                       QString::fromUtf8("Отметки")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    table_->setWordWrap(false);
    left_layout->addWidget(table_, 3);
    refused_box_ = new QGroupBox(QString::fromUtf8("Не приняты"), left);
    refused_box_->setObjectName("refused_box");
    auto *refused_layout = new QVBoxLayout(refused_box_);
    refused_table_ = new QTableWidget(0, 3, refused_box_);
    refused_table_->setObjectName("refused");
    refused_table_->setHorizontalHeaderLabels(
        {QString::fromUtf8("Файл"), QString::fromUtf8("Стр."), QString::fromUtf8("Причина")});
    refused_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    refused_table_->verticalHeader()->hide();
    refused_table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    refused_table_->horizontalHeader()->setStretchLastSection(true);
    refused_layout->addWidget(refused_table_);
    refused_box_->hide();
    left_layout->addWidget(refused_box_, 1);

    auto *right = new QWidget(splitter);
    auto *right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(QString::fromUtf8("Выберите лист в таблице."), right);
    caption_->setObjectName("sheet_caption");
    caption_->setWordWrap(true);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    right_layout->addWidget(caption_);
    scroll_ = new QScrollArea(right);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new SheetView(scroll_);
    scroll_->setWidget(view_);
    right_layout->addWidget(scroll_, 1);
    auto *legend = new QLabel(right);
    legend->setObjectName("legend");
    legend->setWordWrap(true);
    legend->setText(QString::fromUtf8(
        "<span style='color:#00963c'>●</span> верно &nbsp; <span style='color:#d21e1e'>●</span> неверно "
        "&nbsp; "
        "<span style='color:#00963c'>┅</span> верный ответ &nbsp; <span style='color:#f08c00'>●</span> нужна "
        "проверка &nbsp; <span style='color:#1e5ac8'>●</span> номер ученика &nbsp; закрашено — исправлено "
        "учителем.<br>Щелчок по клеточке отмечает её или снимает отметку; для открытого ответа — «верно» или "
        "«неверно»."));
    right_layout->addWidget(legend);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 4);
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName("review_status");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(status_, 1);
    save_ = new QPushButton(QString::fromUtf8("Сохранить оценки…"), this);
    save_->setObjectName("save_grades");
    close_ = new QPushButton(QString::fromUtf8("Закрыть"), this);
    close_->setObjectName("close_review");
    bottom->addWidget(save_);
    bottom->addWidget(close_);
    layout->addLayout(bottom);
    resize(1280, 860);
}

void ScanReviewDialog::connect_controls() {
    connect(choose_store_, &QPushButton::clicked, this, [this] {
        QString file =
            QFileDialog::getOpenFileName(this, QString::fromUtf8("Серия с бланками ответов"),
                                         qt_path(folder_), QString::fromUtf8("Серия (*.vtseries)"));
        if (!file.isEmpty())
            open_store(fs_from_qt(file));
    });
    connect(choose_files_, &QPushButton::clicked, this, [this] {
        QStringList files = QFileDialog::getOpenFileNames(
            this, QString::fromUtf8("Сканы бланков"), qt_path(folder_),
            QString::fromUtf8("Сканы (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.pdf);;Все файлы (*)"));
        std::vector<std::string> names;
        for (const QString &f : files)
            names.push_back(f.toStdString());
        if (!names.empty())
            choose_scans(names);
    });
    connect(choose_folder_, &QPushButton::clicked, this, [this] {
        QString dir =
            QFileDialog::getExistingDirectory(this, QString::fromUtf8("Папка со сканами"), qt_path(folder_));
        if (!dir.isEmpty())
            choose_scans({dir.toStdString()});
    });
    connect(start_, &QPushButton::clicked, this, &ScanReviewDialog::start_grading);
    connect(stop_button_, &QPushButton::clicked, this, &ScanReviewDialog::stop_grading);
    connect(close_, &QPushButton::clicked, this, &ScanReviewDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        std::filesystem::path start = store_file_.empty()
                                          ? folder_ / "grades.csv"
                                          : std::filesystem::path(store_file_).replace_extension(".csv");
        QString file = QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить оценки"),
                                                    qt_path(start), QString::fromUtf8("CSV (*.csv)"));
        if (!file.isEmpty())
            save_grades(fs_from_qt(file));
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        QList<QTableWidgetItem *> chosen = table_->selectedItems();
        if (!chosen.isEmpty())
            select_sheet(chosen.front()->row());
    });
    view_->on_box = [this](const ReviewBox &box) { correct(box); };
    connect(refused_table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (running_ || row < 0 || static_cast<std::size_t>(row) >= refused_.size() ||
            !refused_[static_cast<std::size_t>(row)].unidentified)
            return;
        bool given = false;
        const int variant = QInputDialog::getInt(
            this, QString::fromUtf8("Вариант листа"),
            QString::fromUtf8("Код листа не читается. Номер варианта этого листа:"), 1, 1, 1023, 1, &given);
        if (given)
            assign(static_cast<std::size_t>(row), variant);
    });
}

void ScanReviewDialog::show_buttons() {
    choose_store_->setEnabled(!running_);
    choose_files_->setEnabled(!running_);
    choose_folder_->setEnabled(!running_);
    start_->setEnabled(!running_ && store_ && !scan_names_.empty());
    stop_button_->setEnabled(running_ && !stop_);
    save_->setEnabled(store_.has_value());
}

void ScanReviewDialog::show_message(const QString &text) {
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName("message");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ScanReviewDialog::open_store(const std::filesystem::path &file) {
    if (running_)
        return;
    try {
        SeriesStore store = SeriesStore::open(file);
        if (!store.first_sheet()) {
            show_message(QString::fromUtf8("В серии %1 нет бланков ответов: запишите её экспортом в PDF «С "
                                           "бланками ответов».")
                             .arg(qt_path(file)));
            return;
        }
        store_.emplace(std::move(store));
    } catch (const Refused &e) {
        show_message(qt_utf8(e.what()));
        return;
    }
    store_file_ = file;
    setProperty("store_file", qt_path(file));
    store_path_->setText(qt_path(file));
    images_.clear();
    image_order_.clear();
    unreadable_.clear();
    selected_.reset();
    refused_.clear();
    reload();
    status_->setText(sheets_.empty()
                         ? QString::fromUtf8("В серии ещё нет проверенных листов.")
                         : QString::fromUtf8("Проверенных листов в серии: %1").arg(sheets_.size()));
    show_buttons();
}

void ScanReviewDialog::choose_scans(const std::vector<std::string> &names) {
    if (running_)
        return;
    scan_names_ = names;
    QStringList shown;
    for (const std::string &n : names)
        shown << qt_utf8(std::filesystem::path(n).filename().string());
    QString text = shown.size() <= 4
                       ? shown.join(", ")
                       : shown.mid(0, 4).join(", ") + QString::fromUtf8(" и ещё %1").arg(shown.size() - 4);
    scans_label_->setText(text);
    scans_label_->setToolTip(shown.join("\n"));
    show_buttons();
}

void ScanReviewDialog::start_grading() {
    if (running_ || !store_)
        return;
    std::vector<std::filesystem::path> scans;
    try {
        scans = scan_files(scan_names_);
    } catch (const Refused &e) {
        show_message(qt_utf8(e.what()));
        return;
    }
    if (scans.empty()) {
        show_message(QString::fromUtf8("В выбранном нет сканов (PNG, JPEG, TIFF, BMP, PDF)."));
        return;
    }
    refused_.clear();
    start_run(std::move(scans), {});
}

void ScanReviewDialog::assign(std::size_t row, int variant) {
    if (running_ || !store_ || row >= refused_.size() || !refused_[row].unidentified || variant < 1)
        return;
    const std::string path = refused_[row].path;
    const std::filesystem::path file(path);
    std::error_code ec;
    Assignments assigned{{{std::filesystem::weakly_canonical(file, ec), refused_[row].page_number}, variant}};
    // The file is graded again: what it had refused comes again if it still is.
    std::erase_if(refused_, [&](const RefusedRow &r) { return r.path == path; });
    start_run({file}, std::move(assigned));
}

void ScanReviewDialog::start_run(std::vector<std::filesystem::path> scans, Assignments assigned) {
    show_tables();
    graded_pages_ = 0;
    progress_->setRange(0, static_cast<int>(scans.size()));
    progress_->setValue(0);
    stop_ = false;
    close_when_done_ = false;
    running_ = true;
    status_->setText(QString::fromUtf8("Идёт проверка…"));
    show_buttons();
    worker_ = std::thread(&ScanReviewDialog::run, this, store_file_, std::move(scans), std::move(assigned));
}

void ScanReviewDialog::stop_grading() {
    if (!running_)
        return;
    stop_ = true;
    status_->setText(QString::fromUtf8("Проверка остановится после страницы, которая читается сейчас…"));
    show_buttons();
}

void ScanReviewDialog::reject() {
    if (running_) {
        // Closed during a run: the page being read is finished and stored, then the dialog closes.
        stop_grading();
        close_when_done_ = true;
        return;
    }
    QDialog::reject();
}

void ScanReviewDialog::run(std::filesystem::path store_file, std::vector<std::filesystem::path> scans,
                           Assignments assigned) {
    std::string refusal;
    try {
        SeriesStore store = SeriesStore::open(store_file);
        for (std::size_t i = 0; i < scans.size() && !stop_; ++i) {
            grade_scans(
                store, {scans[i]},
                [&](const PageOutcome &o) {
                    Arrived a{o, "", QImage()};
                    a.outcome.scan = nullptr;
                    a.outcome.frame = nullptr;
                    a.outcome.layout = nullptr;
                    a.outcome.reading = nullptr;
                    a.outcome.corrections = nullptr;
                    if (o.reading != nullptr)
                        a.hash = o.reading->hash;
                    if (o.scan != nullptr && o.frame != nullptr && o.layout != nullptr)
                        a.image = qt_image(upright_sheet(*o.scan, *o.frame, *o.layout, view_dpi));
                    QMetaObject::invokeMethod(
                        this, [this, a] { page_arrived(a); }, Qt::QueuedConnection);
                    if (page_hook_)
                        page_hook_(o);
                },
                &stop_, 0, assigned);
            if (!stop_)
                QMetaObject::invokeMethod(
                    this, [this, i] { file_done(static_cast<int>(i) + 1); }, Qt::QueuedConnection);
        }
    } catch (const Refused &e) {
        refusal = e.what();
    } catch (const std::exception &e) {
        refusal = std::string("grading failed: ") + e.what();
    }
    QMetaObject::invokeMethod(
        this, [this, refusal] { finished(refusal); }, Qt::QueuedConnection);
}

void ScanReviewDialog::page_arrived(const Arrived &a) {
    if (!a.outcome.grade) {
        refused_.push_back(refused_row(a.outcome));
        show_tables();
        return;
    }
    ++graded_pages_;
    if (!a.image.isNull()) {
        keep_image({a.hash, a.outcome.page}, a.image);
        unreadable_.erase({a.hash, a.outcome.page});
    }
    status_->setText(QString::fromUtf8("Идёт проверка… листов: %1, не принято: %2")
                         .arg(graded_pages_)
                         .arg(refused_.size()));
    // Pages that come together are shown together.
    if (!reload_pending_) {
        reload_pending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (reload_pending_)
                reload();
        });
    }
}

void ScanReviewDialog::file_done(int files) {
    progress_->setValue(files);
}

void ScanReviewDialog::finished(const std::string &refusal) {
    if (worker_.joinable())
        worker_.join();
    running_ = false;
    const bool stopped = stop_;
    stop_ = false;
    reload();
    int review = 0;
    for (const StoredSheet &s : sheets_)
        review += s.grade.needs_review() ? 1 : 0;
    QString text = stopped ? QString::fromUtf8("Проверка остановлена; проверенные листы сохранены в серии. ")
                           : QString::fromUtf8("Проверка окончена. ");
    text += QString::fromUtf8("Проверено сейчас: %1, не принято: %2; в серии листов: %3, нужна проверка: %4")
                .arg(graded_pages_)
                .arg(refused_.size())
                .arg(sheets_.size())
                .arg(review);
    status_->setText(text);
    if (!stopped)
        progress_->setValue(progress_->maximum());
    show_buttons();
    if (!refusal.empty())
        show_message(qt_utf8(refusal));
    if (close_when_done_) {
        close_when_done_ = false;
        QDialog::reject();
    }
}

void ScanReviewDialog::reload() {
    reload_pending_ = false;
    if (!store_)
        return;
    try {
        sheets_ = stored_sheets(*store_);
    } catch (const Refused &e) {
        show_message(qt_utf8(e.what()));
        return;
    }
    show_tables();
}

void ScanReviewDialog::show_tables() {
    QSignalBlocker block(table_);
    table_->setRowCount(static_cast<int>(sheets_.size()));
    int selected_row = -1;
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const int row = static_cast<int>(i);
        SheetRow r = sheet_row(sheets_[i].grade, sheets_[i].reading.identified_by);
        const std::string texts[] = {r.file, r.page, r.variant, r.pupil, r.score, r.identified_by, r.flags};
        for (int c = 0; c < 7; ++c) {
            QTableWidgetItem *item = cell(texts[c]);
            if (c == 0)
                item->setToolTip(qt_utf8(r.path));
            if (c == 6 && !r.flags.empty())
                item->setToolTip(qt_utf8(r.flags));
            if (r.needs_review) {
                item->setBackground(QColor(255, 226, 184));
                if (c == 6)
                    item->setForeground(QColor(150, 70, 0));
            }
            table_->setItem(row, c, item);
        }
        if (selected_ && *selected_ == ImageKey{sheets_[i].reading.hash, sheets_[i].reading.page})
            selected_row = row;
    }
    if (selected_row >= 0)
        table_->selectRow(selected_row);
    else
        table_->clearSelection();

    refused_table_->setRowCount(static_cast<int>(refused_.size()));
    for (std::size_t i = 0; i < refused_.size(); ++i) {
        const RefusedRow &r = refused_[i];
        const std::string texts[] = {r.file, r.page, r.reason};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem *item = cell(texts[c]);
            item->setToolTip(qt_utf8(texts[c]));
            if (r.unidentified)
                item->setToolTip(QString::fromUtf8("Двойной щелчок: указать вариант листа"));
            refused_table_->setItem(static_cast<int>(i), c, item);
        }
    }
    refused_box_->setTitle(QString::fromUtf8("Не приняты: %1").arg(refused_.size()));
    refused_box_->setVisible(!refused_.empty());
    show_selected();
}

void ScanReviewDialog::select_sheet(int row) {
    if (row < 0 || row >= static_cast<int>(sheets_.size()))
        return;
    const SeriesStore::PageReading &r = sheets_[static_cast<std::size_t>(row)].reading;
    selected_ = ImageKey{r.hash, r.page};
    {
        QSignalBlocker block(table_);
        table_->selectRow(row);
    }
    show_selected();
    QTimer::singleShot(0, this, &ScanReviewDialog::scroll_to_unclear); // once the page is laid out
}

void ScanReviewDialog::scroll_to_unclear() {
    for (const ReviewBox &b : view_->boxes()) {
        if (b.look == BoxLook::unclear) {
            const QPointF at = view_->widget_point(b.rect.x0, b.rect.y0);
            scroll_->ensureVisible(static_cast<int>(at.x()), static_cast<int>(at.y()), 40, 160);
            return;
        }
    }
    scroll_->ensureVisible(0, 0);
}

void ScanReviewDialog::show_selected() {
    const StoredSheet *sheet = nullptr;
    for (const StoredSheet &s : sheets_)
        if (selected_ && *selected_ == ImageKey{s.reading.hash, s.reading.page})
            sheet = &s;
    if (sheet == nullptr) {
        view_->clear();
        caption_->setText(QString::fromUtf8("Выберите лист в таблице."));
        return;
    }
    auto image = images_.find(*selected_);
    if (image == images_.end() && store_ && unreadable_.count(*selected_) == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            keep_image(*selected_, qt_image(stored_sheet_image(*store_, sheet->reading, view_dpi)));
        } catch (const Refused &e) {
            unreadable_[*selected_] = QString::fromUtf8("Скан не показан: ") + qt_utf8(e.what());
        }
        QApplication::restoreOverrideCursor();
        image = images_.find(*selected_);
    }
    auto notice = unreadable_.find(*selected_);
    view_->show_sheet(image != images_.end() ? image->second : QImage(), sheet->layout.width_pt,
                      sheet->layout.height_pt, review_boxes(*sheet),
                      notice != unreadable_.end() ? notice->second : QString());
    caption_->setText(qt_utf8(sheet_caption(sheet->grade)) + "\n" + qt_utf8(sheet->reading.file) +
                      QString::fromUtf8(", страница %1").arg(sheet->reading.page));
}

void ScanReviewDialog::keep_image(const ImageKey &key, QImage image) {
    if (images_.count(key) == 0)
        image_order_.push_back(key);
    images_[key] = std::move(image);
    while (image_order_.size() > images_kept) {
        images_.erase(image_order_.front());
        image_order_.pop_front();
    }
}

void ScanReviewDialog::correct(const ReviewBox &box) {
    const StoredSheet *sheet = nullptr;
    for (const StoredSheet &s : sheets_)
        if (selected_ && *selected_ == ImageKey{s.reading.hash, s.reading.page})
            sheet = &s;
    if (sheet == nullptr || !store_)
        return;
    const Correction c = toggled_correction(*sheet, box);
    const int variant = sheet->reading.variant;
    try {
        store_correction(*store_, variant, c.task, c.value);
    } catch (const Refused &e) {
        show_message(qt_utf8(e.what()));
        return;
    }
    reload(); // the sheet graded again with the correction
    status_->setText(QString::fromUtf8("Исправлено: вариант %1, %2 = %3")
                         .arg(variant)
                         .arg(c.task == "pupil" ? QString::fromUtf8("номер ученика")
                                                : QString::fromUtf8("задание ") + qt_utf8(c.task))
                         .arg(qt_utf8(c.value == "-" ? "нет ответа" : c.value)));
}

void ScanReviewDialog::save_grades(const std::filesystem::path &csv) {
    if (!store_)
        return;
    try {
        // What an interrupted save of this file left goes first (only that).
        remove_stale_temporaries_of(csv, "the file");
        PendingFile file(csv);
        const MarkScale scale = series_marks(*store_, std::nullopt);
        file.write(grades_csv(*store_, {}, [&](int score, int max) { return mark_of(scale, score, max); }));
        file.commit();
    } catch (const Refused &e) {
        show_message(QString::fromUtf8("Оценки не сохранены в файл %1:\n").arg(qt_path(csv)) +
                     qt_utf8(e.what()));
        return;
    }
    status_->setText(QString::fromUtf8("Оценки сохранены: ") + qt_path(csv));
}

} // namespace varitask::app
