#pragma once

#include "window/chooser.h"
#include "window/window_state.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace varitask::app {

/// Form2, the file chooser: shows the chooser's model and forwards every event to the chooser's
/// operations. It leaves the mode and the path in Text8 and Text4 of `state` and closes; the main
/// window acts on them when it becomes active again.
class ChooserDialog : public QDialog {
public:
    ChooserDialog(WindowState &state, ChooserForm form, QWidget *parent = nullptr);

    const ChooserForm &form() const { return form_; }

    /// The events, as the controls send them.
    void choose_drive(int index);
    void enter_directory(const QString &name);       ///< a subfolder of the one shown, or ".."
    void go_to(const std::filesystem::path &folder); ///< where a walk through Dir1 ends
    void click_file(const QString &name);
    void action();

    void done(int result) override;

private:
    void show_form();
    void show_message(const std::string &utf8);

    WindowState &state_;
    ChooserForm form_;
    bool acted_ = false;
    QComboBox *drive1_;
    QLabel *path_, *files_label_;
    QListWidget *dir1_, *file1_;
    QLineEdit *text1_;
    QPushButton *command1_, *command2_;
};

} // namespace varitask::app
