/*
 * Builds the help dialog around one HTML view. The page is read before the view is made, so a
 * failed read ends the constructor early; its text then reaches the view as UTF-8, with pictures
 * sought in the program folder.
 */
#include "app/help_window.h"

#include "app/html_view.h"
#include "core/canvas.h"
#include "core/cp1251.h"
#include "core/files.h"

#include <QVBoxLayout>

namespace varitask::app {

HelpWindow::HelpWindow(const std::filesystem::path &program_folder, QWidget *parent) : QDialog(parent) {
    setObjectName("Form4");
    setWindowTitle(QString::fromUtf8("Справка о программе Varitask v2.0"));
    std::string page = read_file(program_folder / "spravka.htm");
    view_ = new HtmlView({program_folder}, this);
    view_->setObjectName("help_view");
    // HtmlView's constructor turns link following off, so it has to be turned on again here.
    view_->setOpenLinks(true);
    view_->setOpenExternalLinks(true);
    // The page is windows-1251 as shipped; one saved as UTF-8 is shown as it is.
    view_->show_utf8_document(QString::fromStdString(looks_like_utf8(page) ? page : to_utf8(page)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(twips_to_pixels(9500), 520);
}

} // namespace varitask::app
