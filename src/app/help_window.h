#pragma once

#include <QDialog>

#include <filesystem>

namespace varitask::app {

class HtmlView;

/// Form4: "Справка о программе Varitask v2.0", the page spravka.htm of the program folder.
class HelpWindow : public QDialog {
public:
    /// Refused, naming the file, when the help page cannot be read.
    explicit HelpWindow(const std::filesystem::path &program_folder, QWidget *parent = nullptr);

    HtmlView *view() const { return view_; }

private:
    HtmlView *view_;
};

} // namespace varitask::app
