#include "app/chooser_dialog.h"

#include "app/qt_text.h"
#include "core/refused.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

namespace varitask::app {
namespace {

/// How a drive reads in Drive1: the root and the home folder say what they are.
QString drive_label(const std::filesystem::path &drive) {
    if (drive == "/")
        return QString::fromUtf8("/  (корень файловой системы)");
    if (drive == fs_from_qt(QDir::homePath()))
        return qt_path(drive) + QString::fromUtf8("  (домашняя папка)");
    return qt_path(drive);
}

} // namespace

ChooserDialog::ChooserDialog(WindowState &state, ChooserForm form, QWidget *parent)
    : QDialog(parent), state_(state), form_(std::move(form)) {
    setObjectName("Form2");
    drive1_ = new QComboBox(this);
    drive1_->setObjectName("Drive1");
    path_ = new QLabel(this);
    path_->setObjectName("Dir1_path");
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dir1_ = new QListWidget(this);
    dir1_->setObjectName("Dir1");
    file1_ = new QListWidget(this);
    file1_->setObjectName("File1");
    text1_ = new QLineEdit(this);
    text1_->setObjectName("Text1");
    command1_ = new QPushButton(this);
    command1_->setObjectName("Command1");
    command1_->setDefault(true);
    command2_ = new QPushButton(this);
    command2_->setObjectName("Command2");

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel(QString::fromUtf8("Диск:"), this), 0, 0);
    grid->addWidget(drive1_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("Папка:"), this), 1, 0);
    grid->addWidget(path_, 1, 1, 1, 2);
    files_label_ = new QLabel(this);
    grid->addWidget(new QLabel(QString::fromUtf8("Папки"), this), 2, 0, 1, 2);
    grid->addWidget(files_label_, 2, 2);
    grid->addWidget(dir1_, 3, 0, 1, 2);
    grid->addWidget(file1_, 3, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("Имя файла:"), this), 4, 0, 1, 3);
    grid->addWidget(text1_, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command1_);
    buttons->addWidget(command2_);
    grid->addLayout(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    resize(600, 420);

    for (const std::filesystem::path &drive : form_.drives)
        drive1_->addItem(drive_label(drive), qt_path(drive));

    connect(drive1_, &QComboBox::activated, this, &ChooserDialog::choose_drive);
    connect(dir1_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { enter_directory(item->data(Qt::UserRole).toString()); });
    connect(file1_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { click_file(item->text()); });
    connect(file1_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        click_file(item->text());
        action();
    });
    connect(text1_, &QLineEdit::textEdited, this, [this](const QString &text) {
        try {
            chooser_text_edited(form_, text.toStdString());
        } catch (const Refused &refused) {
            show_message(refused.what());
            show_form();
        }
    });
    connect(command1_, &QPushButton::clicked, this, &ChooserDialog::action);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);
    show_form();
}

void ChooserDialog::show_form() {
    setWindowTitle(qt_text(form_.caption));
    command1_->setText(qt_text(form_.command1_caption));
    command2_->setText(qt_text(form_.command2_caption));
    {
        QSignalBlocker block(drive1_);
        drive1_->setCurrentIndex(drive1_->findData(qt_path(form_.drive)));
    }
    path_->setText(qt_path(form_.directory));
    dir1_->clear();
    QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    if (form_.directory.has_relative_path()) {
        auto *up = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogToParent), "..", dir1_);
        up->setData(Qt::UserRole, "..");
    }
    for (const std::string &name : form_.directories) {
        auto *item = new QListWidgetItem(folder, qt_utf8(name), dir1_);
        item->setData(Qt::UserRole, qt_utf8(name));
    }
    file1_->clear();
    QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
    for (const std::string &name : form_.files)
        new QListWidgetItem(file, qt_utf8(name), file1_);
    file1_->setEnabled(form_.file_list_enabled);
    files_label_->setText(QString::fromUtf8("Файлы ") + qt_utf8(form_.pattern));
    if (text1_->text() != qt_text(form_.Text1))
        text1_->setText(qt_text(form_.Text1));
}

void ChooserDialog::show_message(const std::string &utf8) {
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), qt_utf8(utf8), QMessageBox::Ok, this);
    box->setObjectName("message");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ChooserDialog::choose_drive(int index) {
    if (index < 0 || index >= static_cast<int>(form_.drives.size()))
        return;
    std::string message;
    try {
        message = chooser_drive_changed(form_, form_.drives[index]);
    } catch (const Refused &refused) {
        message = refused.what();
    }
    show_form(); // a drive that cannot be read puts Drive1 back on the drive shown
    if (!message.empty())
        show_message(message);
}

void ChooserDialog::enter_directory(const QString &name) {
    go_to(name == ".." ? form_.directory.parent_path() : form_.directory / fs_from_qt(name));
}

void ChooserDialog::go_to(const std::filesystem::path &folder) {
    try {
        chooser_directory_changed(form_, folder);
    } catch (const Refused &refused) {
        show_message(refused.what());
    }
    show_form();
}

void ChooserDialog::click_file(const QString &name) {
    try {
        chooser_file_clicked(state_, form_, name.toStdString());
    } catch (const Refused &refused) {
        show_message(refused.what());
    }
    show_form();
}

void ChooserDialog::action() {
    chooser_action(state_, form_);
    acted_ = true;
    accept();
}

void ChooserDialog::done(int result) {
    // Close, Escape and the window's frame all close the chooser without a choice.
    if (!acted_) {
        chooser_close(state_, form_);
        acted_ = true;
    }
    QDialog::done(result);
}

} // namespace varitask::app
