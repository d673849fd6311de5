#include "app/main_window.h"

#include "app/about_window.h"
#include "app/chooser_dialog.h"
#include "app/help_window.h"
#include "app/html_view.h"
#include "app/qt_text.h"
#include "app/results_dialog.h"
#include "app/results_open.h"
#include "app/scan_review_dialog.h"
#include "app/scan_review_open.h"
#include "core/canvas.h"
#include "core/operation.h"
#include "core/refused.h"
#include "platform/canvas_qt.h"
#include "platform/clock.h"
#include "window/form_input.h"
#include "window/preview.h"
#include "window/window_ops.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>

namespace varitask::app {
namespace {

// The window is laid out on a fixed grid, as the model counts its height and Command6's place in
// twips. The central area is the window's height less what the menu and status bars take.
constexpr int window_width = 1000;
constexpr int bars_allowance = 44;
constexpr int view_width = 620;
constexpr int right_x = 645, right_width = 345;

QIcon picture(const WindowFolders &folders, const char *name) {
    return QIcon(qt_path(folders.program / "pictures" / name));
}

// The text is set only when it differs, because setText moves the cursor to the end: someone
// typing in the middle of a field would lose their place at each keystroke, as every edit comes
// back through here.
void set_text(QLineEdit *box, const Control &c) {
    if (box->text() != qt_text(c.caption))
        box->setText(qt_text(c.caption));
    box->setEnabled(c.enabled);
    box->setVisible(c.visible);
}

// A click has already flipped the box by the time its operation runs, so the model's tick is
// written back here whatever the click did. The blocker keeps setChecked from emitting toggled as
// if the user had acted.
void set_box(QCheckBox *box, const Control &c) {
    QSignalBlocker block(box);
    box->setText(qt_text(c.caption));
    box->setChecked(c.ticked);
    box->setEnabled(c.enabled);
    box->setVisible(c.visible);
}

// An empty caption in the model leaves the button's present text alone instead of blanking it.
void set_button(QPushButton *button, const Control &c) {
    if (!c.caption.empty())
        button->setText(qt_text(c.caption));
    button->setEnabled(c.enabled);
    button->setVisible(c.visible);
}

} // namespace

// The initialisers run in the order the members are declared. folders is moved into folders_
// first, so the later ones must read folders_ and not the emptied parameter; likewise services_
// takes the raw canvas pointer only after canvas_ exists, and canvas_ keeps ownership.
MainWindow::MainWindow(WindowFolders folders, QWidget *parent)
    : QMainWindow(parent), folders_(std::move(folders)),
      canvas_(std::make_unique<QtCanvas>()), services_{canvas_.get(), folders_.work},
      drives_(system_drives()), open_url_([](const QUrl &url) { QDesktopServices::openUrl(url); }),
      last_folder_(folders_.work) {
    setObjectName("Form1");
    setWindowIcon(picture(folders_, "varitask.png"));
    central_ = new QWidget(this);
    central_->setObjectName("central");
    setCentralWidget(central_);
    build_menus();
    build_controls(central_);
    build_status_bar();
    connect_controls();

    // The model has to be started before it is shown, since show_model copies whatever state_
    // holds at that moment. The argument true loads the first document unconditionally.
    start_up(state_, today_short_date());
    show_model(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::build_menus() {
    const Form1Controls &f = state_.form;
    QMenu *file = menuBar()->addMenu(qt_text(f.menu_file));
    file->setObjectName("menu_file");
    open_block_ = file->addAction(qt_text(f.menu_open_block));
    open_block_->setObjectName("menu_open_block");
    QMenu *project = file->addMenu(qt_text(f.menu_project));
    project->setObjectName("menu_project");
    new_project_ = project->addAction(qt_text(f.menu_new_project));
    new_project_->setObjectName("menu_new_project");
    save_project_ = project->addAction(qt_text(f.menu_save_project));
    save_project_->setObjectName("menu_save_project");
    open_project_ = project->addAction(qt_text(f.menu_open_project));
    open_project_->setObjectName("menu_open_project");
    file->addSeparator();
    export_pdf_ = file->addAction(QString::fromUtf8("Экспорт серии в PDF…"));
    export_pdf_->setObjectName("menu_export_pdf");
    export_moodle_ = file->addAction(QString::fromUtf8("Экспорт в Moodle XML…"));
    export_moodle_->setObjectName("menu_export_moodle");
    export_csv_ = file->addAction(QString::fromUtf8("Экспорт ключа в CSV…"));
    export_csv_->setObjectName("menu_export_csv");
    file->addSeparator();
    scan_review_action_ = file->addAction(QString::fromUtf8("Проверка бланков…"));
    scan_review_action_->setObjectName("menu_scan_review");
    results_action_ = file->addAction(QString::fromUtf8("Итоги…"));
    results_action_->setObjectName("menu_results");
    file->addSeparator();
    exit_ = file->addAction(qt_text(f.menu_exit));
    exit_->setObjectName("menu_exit");
    QMenu *help = menuBar()->addMenu(qt_text(f.menu_help));
    help->setObjectName("menu_help");
    about_ = help->addAction(qt_text(f.menu_about));
    about_->setObjectName("menu_about");
    help_page_ = help->addAction(qt_text(f.menu_help_page));
    help_page_->setObjectName("menu_help_page");
}

// Creates the widgets at fixed places and leaves most captions, ticks and visibility to show_form.
// Object names follow the model's control names where there is one. The parent c owns the widgets,
// so nothing here is deleted by hand.
void MainWindow::build_controls(QWidget *c) {
    text1_ = new QLabel(c);
    text1_->setObjectName("Text1");
    text1_->setGeometry(10, 8, window_width - 20, 44);
    text1_->setAlignment(Qt::AlignCenter);
    text1_->setWordWrap(true);
    text1_->setFrameShape(QFrame::StyledPanel);
    text1_->setFrameShadow(QFrame::Sunken);
    text1_->setAutoFillBackground(true);
    QFont topic = text1_->font();
    topic.setPointSizeF(topic.pointSizeF() * 1.25);
    topic.setBold(true);
    text1_->setFont(topic);

    // With the working folder listed first, a picture present in both folders is taken from there.
    html_ = new HtmlView({folders_.work, folders_.program}, c);
    html_->setObjectName("DHTMLEdit1");
    html_->setGeometry(10, 60, view_width, 310);
    // The font goes to the document as its default, so it applies to text for which the HTML sets
    // no size of its own.
    QFont task_font = html_->font();
    task_font.setPointSizeF(12);
    html_->document()->setDefaultFont(task_font);

    command1_ = new QPushButton(c);
    command1_->setObjectName("Command1");
    command1_->setIcon(picture(folders_, "previous.png"));
    command1_->setToolTip(QString::fromUtf8("Предыдущее задание"));
    command2_ = new QPushButton(c);
    command2_->setObjectName("Command2");
    command2_->setIcon(picture(folders_, "next.png"));
    command2_->setToolTip(QString::fromUtf8("Следующее задание"));
    for (QPushButton *b : {command1_, command2_})
        b->setIconSize(QSize(32, 24));
    // The pair is centred under the view: its middle is 10 + 310 = 320, the first button covers
    // 244 to 312 and the second 328 to 396, which leaves 8 pixels on either side.
    command1_->setGeometry(10 + view_width / 2 - 76, 376, 68, 34);
    command2_->setGeometry(10 + view_width / 2 + 8, 376, 68, 34);

    // The fifteen task boxes: three columns of five, task 1 at the top of the first.
    for (int i = 0; i < 15; ++i) {
        // Division picks the column and remainder the row. Index 7, the eighth task, gives column
        // 1 and row 2, so x = 645 + 10 + 115 = 770 and y = 62 + 50 = 112.
        check1_[i] = new QCheckBox(c);
        check1_[i]->setObjectName(QString("Check1_%1").arg(i));
        check1_[i]->setGeometry(right_x + 10 + (i / 5) * 115, 62 + (i % 5) * 25, 110, 24);
    }
    command5_ = new QPushButton(c);
    command5_->setObjectName("Command5");
    command5_->setGeometry(right_x, 192, right_width, 30);

    frame_answers_ = new QGroupBox(c);
    frame_answers_->setObjectName("frame_answers");
    frame_answers_->setGeometry(10, 420, 300, 78);
    // The two boxes are children of the group box, so their positions count from its corner: 12,
    // 22 here is 22, 442 in the central area. Moving the frame moves them too.
    check5_ = new QCheckBox(frame_answers_);
    check5_->setObjectName("Check5");
    check5_->setGeometry(12, 22, 280, 24);
    check6_ = new QCheckBox(frame_answers_);
    check6_->setObjectName("Check6");
    check6_->setGeometry(12, 48, 280, 24);

    text6_label_ = new QLabel(QString::fromUtf8("Дата в вариантах:"), c);
    text6_label_->setGeometry(326, 432, 150, 26);
    text6_ = new QLineEdit(c);
    text6_->setObjectName("Text6");
    text6_->setGeometry(480, 432, 150, 26);

    frame_tasks_ = new QGroupBox(c);
    frame_tasks_->setObjectName("frame_tasks");
    frame_tasks_->setGeometry(right_x, 230, right_width, 78);
    check2_ = new QCheckBox(frame_tasks_);
    check2_->setObjectName("Check2");
    check2_->setGeometry(12, 22, right_width - 20, 24);
    check3_ = new QCheckBox(frame_tasks_);
    check3_->setObjectName("Check3");
    check3_->setGeometry(12, 48, right_width - 20, 24);

    command4_ = new QPushButton(c);
    command4_->setObjectName("Command4");
    command4_->setGeometry(right_x, 316, right_width, 32);

    frame_added_ = new QGroupBox(c);
    frame_added_->setObjectName("frame_added");
    frame_added_->setGeometry(right_x, 356, right_width, 54);
    text7_ = new QLineEdit(frame_added_);
    text7_->setObjectName("Text7");
    text7_->setReadOnly(true);
    text7_->setAlignment(Qt::AlignCenter);
    text7_->setGeometry(12, 22, 100, 24);

    command3_ = new QPushButton(c);
    command3_->setObjectName("Command3");
    command3_->setGeometry(right_x, 424, right_width, 70);
    QFont press_font = command3_->font();
    press_font.setBold(true);
    press_font.setPointSizeF(press_font.pointSizeF() * 1.15);
    command3_->setFont(press_font);

    text3_label_ = new QLabel(QString::fromUtf8("Написано вариантов:"), c);
    text3_label_->setGeometry(326, 468, 150, 26);
    text3_ = new QLineEdit(c);
    text3_->setObjectName("Text3");
    text3_->setAlignment(Qt::AlignCenter);
    text3_->setGeometry(480, 468, 150, 26);

    // Gets no geometry here, because its row depends on the model; show_form places it on every
    // refresh. The same goes for Shape6 and Shape7.
    command6_ = new QPushButton(c);
    command6_->setObjectName("Command6");
    command6_->setIconSize(QSize(24, 24));
    command6_->setToolTip(QString::fromUtf8("Серия вариантов"));

    // The extra panel, in the row Command6 leaves when it moves down.
    text5_label_ = new QLabel(QString::fromUtf8("Вариантов в серии:"), c);
    text5_label_->setGeometry(10, 540, 130, 26);
    text5_ = new QLineEdit(c);
    text5_->setObjectName("Text5");
    text5_->setAlignment(Qt::AlignCenter);
    text5_->setGeometry(140, 540, 60, 26);
    check4_ = new QCheckBox(c);
    check4_->setObjectName("Check4");
    check4_->setGeometry(214, 541, 220, 24);
    shape6_ = new QFrame(c);
    shape6_->setObjectName("Shape6");
    shape6_->setFrameShape(QFrame::Box);
    // The selector names the object so that the background and border stay off Shape7, which lies
    // inside this frame.
    shape6_->setStyleSheet("#Shape6 { background: #f4f7fb; border: 1px solid #8da4bf; }");
    shape7_ = new QFrame(shape6_);
    shape7_->setObjectName("Shape7");
    shape7_->setStyleSheet("#Shape7 { background: #4a8fd4; border: none; }");
}

// Ordinary widgets sit on the left and are covered while a temporary message is shown; permanent
// ones stay visible on the right. The path label has the stretch factor, so it takes the width the
// others leave.
void MainWindow::build_status_bar() {
    status_path_ = new QLabel(statusBar());
    status_path_->setObjectName("status_path");
    status_path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    open_variant_ = new QPushButton(QString::fromUtf8("Открыть вариант"), statusBar());
    open_variant_->setObjectName("open_variant");
    open_folder_ = new QPushButton(QString::fromUtf8("Открыть папку"), statusBar());
    open_folder_->setObjectName("open_folder");
    for (QPushButton *b : {open_variant_, open_folder_}) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            "QPushButton { color: #1f5fa8; text-decoration: underline; border: none; padding: 0 6px; }");
        b->hide();
    }
    preview_answer_ = new QLabel(statusBar());
    preview_answer_->setObjectName("preview_answer");
    preview_answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview_answer_->hide();
    statusBar()->addWidget(preview_answer_);
    statusBar()->addWidget(status_path_, 1);
    statusBar()->addPermanentWidget(open_variant_);
    statusBar()->addPermanentWidget(open_folder_);
    status_path_->setText(QString::fromUtf8("Рабочая папка: ") + qt_path(folders_.work));
}

// Runs one operation on the model and refreshes the window from it. The refresh comes before the
// message, so the box opens over a window that already shows the result. An empty string means
// there is nothing to report.
template <typename Operation> void MainWindow::forward(Operation &&op) {
    std::string message = run_operation(state_, std::forward<Operation>(op));
    show_model();
    if (!message.empty())
        show_message(message);
}

void MainWindow::connect_controls() {
    connect(open_block_, &QAction::triggered, this, [this] { open_chooser(ChooserMode::open_block); });
    connect(new_project_, &QAction::triggered, this, [this] {
        forward([](WindowState &s) { new_project(s, today_short_date()); });
        show_model(true);
        status_path_->setText(QString::fromUtf8("Рабочая папка: ") + qt_path(folders_.work));
        open_variant_->hide();
    });
    connect(save_project_, &QAction::triggered, this, [this] { open_chooser(ChooserMode::save_project); });
    connect(open_project_, &QAction::triggered, this, [this] { open_chooser(ChooserMode::open_project); });
    connect(export_pdf_, &QAction::triggered, this, [this] { choose_export(ExportKind::pdf); });
    connect(export_moodle_, &QAction::triggered, this, [this] { choose_export(ExportKind::moodle); });
    connect(export_csv_, &QAction::triggered, this, [this] { choose_export(ExportKind::csv); });
    connect(scan_review_action_, &QAction::triggered, this, &MainWindow::open_scan_review);
    connect(results_action_, &QAction::triggered, this, &MainWindow::open_results);
    connect(exit_, &QAction::triggered, this, &QWidget::close);
    connect(about_, &QAction::triggered, this, &MainWindow::show_about);
    connect(help_page_, &QAction::triggered, this, &MainWindow::show_help);

    connect(command1_, &QPushButton::clicked, this, [this] { preview(false); });
    connect(command2_, &QPushButton::clicked, this, [this] { preview(true); });
    connect(command3_, &QPushButton::clicked, this, &MainWindow::press);
    connect(command4_, &QPushButton::clicked, this, [this] { forward(add_to_project); });
    connect(command5_, &QPushButton::clicked, this, [this] { forward(toggle_select_all); });
    connect(command6_, &QPushButton::clicked, this, [this] { forward(toggle_extra_panel); });
    for (int i = 0; i < 15; ++i)
        connect(check1_[i], &QCheckBox::clicked, this,
                [this, i](bool on) { forward([&](WindowState &s) { set_ticked(s.form.Check1[i], on); }); });
    connect(check2_, &QCheckBox::clicked, this,
            [this] { forward([](WindowState &s) { choose_all_or_one(s, false); }); });
    connect(check3_, &QCheckBox::clicked, this,
            [this] { forward([](WindowState &s) { choose_all_or_one(s, true); }); });
    connect(check4_, &QCheckBox::clicked, this, [this] { forward(toggle_series_count); });
    connect(check5_, &QCheckBox::clicked, this,
            [this](bool on) { forward([&](WindowState &s) { set_ticked(s.form.Check5, on); }); });
    connect(check6_, &QCheckBox::clicked, this,
            [this](bool on) { forward([&](WindowState &s) { set_ticked(s.form.Check6, on); }); });

    auto edits = [this](QLineEdit *box, Control Form1Controls::*control, const char *name) {
        connect(box, &QLineEdit::textEdited, this, [this, control, name](const QString &text) {
            std::string message = run_operation(
                state_, [&](WindowState &s) { edit_text(s.form.*control, text.toStdString(), name); });
            show_model();
            if (!message.empty())
                statusBar()->showMessage(qt_utf8(message), 8000);
        });
    };
    edits(text3_, &Form1Controls::Text3, "Text3");
    edits(text5_, &Form1Controls::Text5, "Text5");
    edits(text6_, &Form1Controls::Text6, "Text6");

    connect(open_variant_, &QPushButton::clicked, this,
            [this] { open_url_(QUrl::fromLocalFile(qt_path(last_written_))); });
    connect(open_folder_, &QPushButton::clicked, this,
            [this] { open_url_(QUrl::fromLocalFile(qt_path(last_folder_))); });
}

void MainWindow::show_model(bool reload_html) {
    show_form(state_.form, reload_html);
}

// Copies the whole model into the widgets and may be called at any time, also when nothing has
// changed. Only the wait cursor and the HTML document depend on what was shown before; the rest is
// simply set again.
void MainWindow::show_form(const Form1Controls &f, bool reload_html) {
    setWindowTitle(qt_text(f.caption));
    QString topic = qt_text(f.Text1.caption).trimmed();
    text1_->setText(topic);
    set_button(command1_, f.Command1);
    set_button(command2_, f.Command2);
    for (int i = 0; i < 15; ++i)
        set_box(check1_[i], f.Check1[i]);
    set_button(command5_, f.Command5);
    frame_tasks_->setTitle(qt_text(f.frame_tasks.caption));
    set_box(check2_, f.Check2);
    set_box(check3_, f.Check3);
    set_button(command4_, f.Command4);
    frame_added_->setTitle(qt_text(f.frame_added.caption));
    set_text(text7_, f.Text7);
    text7_->setEnabled(true); // read-only, but legible
    frame_answers_->setTitle(qt_text(f.frame_answers.caption));
    set_box(check5_, f.Check5);
    set_box(check6_, f.Check6);
    set_text(text6_, f.Text6);
    set_button(command3_, f.Command3);
    // The exports run the same press, so they can be run exactly when Command3 can.
    export_pdf_->setEnabled(f.Command3.enabled);
    export_moodle_->setEnabled(f.Command3.enabled);
    export_csv_->setEnabled(f.Command3.enabled);
    command3_->setToolTip(qt_text(f.command3_tooltip));
    preview_answer_->setText(qt_text(f.preview_answer));
    preview_answer_->setVisible(!f.preview_answer.empty());
    set_text(text3_, f.Text3);

    // Picture 2 gives the closing icon, and any other value the opening one.
    command6_->setIcon(picture(folders_, f.command6_picture == 2 ? "panel_close.png" : "panel_open.png"));
    command6_->setGeometry(10, twips_to_pixels(f.command6_top), 44, 30);
    set_text(text5_, f.Text5);
    text5_label_->setVisible(f.Text5.visible);
    set_box(check4_, f.Check4);
    shape6_->setVisible(f.Shape6.visible);
    // The model counts in twips, so both widths are converted. Shape7 starts 1 pixel inside the
    // frame and is limited to the frame's width less 2, so the border stays visible: in a
    // 200-pixel frame it reaches 198 at most.
    int bar_width = twips_to_pixels(f.shape6_width);
    shape6_->setGeometry(450, 543, bar_width, 20);
    shape7_->setVisible(f.Shape7.visible);
    shape7_->setGeometry(1, 1, std::clamp(twips_to_pixels(f.shape7_width), 0, bar_width - 2), 18);

    // If the model's height came to 544 pixels, the central area would get 500. The outer height
    // then adds the bars' real size hints, not the allowance of 44, so the area keeps its size
    // whatever the style makes of the bars.
    int central_height = twips_to_pixels(f.window_height) - bars_allowance;
    central_->setFixedSize(window_width, central_height);
    setFixedSize(window_width,
                 central_height + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());

    // Qt keeps override cursors on a stack, so each set needs exactly one restore. busy_cursor_
    // remembers what was done last, and repeated refreshes during one busy spell push a single
    // cursor.
    if (f.busy != busy_cursor_) {
        if (f.busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        busy_cursor_ = f.busy;
    }
    // An unchanged document is not loaded again, as that would be wasted work and lose the
    // reader's scroll position. html_shown_ covers a first document that is empty and so equals
    // the initial shown_html_.
    if (reload_html || !html_shown_ || f.html != shown_html_) {
        html_->show_document(f.html);
        shown_html_ = f.html;
        html_shown_ = true;
    }
}

// open returns at once, so the caller carries on while the box is still up. The box deletes itself
// when closed.
void MainWindow::show_message(const std::string &utf8) {
    auto *box = new QMessageBox(QMessageBox::Warning, qt_text(state_.form.caption), qt_utf8(utf8),
                                QMessageBox::Ok, this);
    box->setObjectName("message");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // The event comes on gaining and on losing activation, and isActiveWindow tells the two apart.
    // While the chooser is up nothing is done here, because its finished handler calls activate
    // itself.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && chooser_ == nullptr)
        activate();
}

// Can run many times without a chooser having been used, since any return to the window leads
// here; on_activate must therefore cope with finding nothing handed over.
void MainWindow::activate() {
    std::string message = on_activate(state_);
    show_model();
    if (!message.empty())
        show_message(message);
}

// Opens at most one chooser and returns while it is still shown. Its outcome arrives later through
// state_, not as a return value.
void MainWindow::open_chooser(ChooserMode mode) {
    if (chooser_ != nullptr)
        return;
    std::filesystem::path start = folders_.work;
    if (mode == ChooserMode::open_block) {
        // The error-code overload reports a missing or unreadable blocks folder as false instead
        // of throwing, and the chooser then starts in the program folder.
        std::error_code ec;
        start = std::filesystem::is_directory(folders_.program / "blocks", ec) ? folders_.program / "blocks"
                                                                               : folders_.program;
    }
    // The qualified name is needed because this member function hides the namespace's function of
    // the same name.
    ChooserForm form = varitask::open_chooser(state_, mode, start, drives_);
    chooser_ = new ChooserDialog(state_, std::move(form), this);
    chooser_->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer is cleared first: the dialog is about to delete itself, and changeEvent and
    // open_chooser both take a non-null chooser_ to mean that one is still shown.
    connect(chooser_, &QDialog::finished, this, [this] {
        chooser_ = nullptr;
        activate();
    });
    chooser_->open();
}

// The step draws from preview_draws_ and works through services_, both of which belong to the
// window and outlive the call.
void MainWindow::preview(bool next) {
    forward([&](WindowState &s) {
        next ? preview_next(s, services_, preview_draws_) : preview_previous(s, services_, preview_draws_);
    });
    show_model(true); // the picture may be new under the old name
}

void MainWindow::open_scan_review() {
    if (scan_review_ != nullptr) {
        scan_review_->raise();
        return;
    }
    try {
        scan_review_ = new_scan_review_dialog(folders_.work, this);
    } catch (const Refused &refused) {
        show_message(refused.what());
        return;
    }
    scan_review_->setAttribute(Qt::WA_DeleteOnClose);
    connect(scan_review_, &QDialog::finished, this, [this] { scan_review_ = nullptr; });
    scan_review_->open();
}

void MainWindow::open_results() {
    if (results_ != nullptr) {
        results_->raise();
        return;
    }
    try {
        // The store the scan review has open, read as a property: the review's code is the module's.
        const QObject *review = scan_review_;
        const std::filesystem::path store = review != nullptr
                                                ? fs_from_qt(review->property("store_file").toString())
                                                : std::filesystem::path();
        results_ = new_results_dialog(folders_.work, store, this);
    } catch (const Refused &refused) {
        show_message(refused.what());
        return;
    }
    results_->setAttribute(Qt::WA_DeleteOnClose);
    connect(results_, &QDialog::finished, this, [this] { results_ = nullptr; });
    results_->open();
}

void MainWindow::show_about() {
    auto *about = new AboutWindow(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

// Uses show, not open, so the main window stays usable beside the help page. If the constructor
// throws Refused, the language destroys the half-built dialog and frees its memory, which leaves
// only the message to show.
void MainWindow::show_help() {
    try {
        auto *help = new HelpWindow(folders_.program, this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->show();
    } catch (const Refused &refused) {
        show_message(refused.what());
    }
}

} // namespace varitask::app
