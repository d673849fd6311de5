#pragma once

#include <QTextBrowser>

#include <filesystem>
#include <string>
#include <vector>

namespace varitask::app {

/// The HTML view of the main window (DHTMLEdit1) and of the help window: replaces its whole
/// document by a windows-1251 HTML text. Pictures are looked up in the given folders in order
/// (the working folder, then the program folder for fon.JPG) and read from disk anew for every
/// document, so a www_2.bmp rewritten under the same name shows its new picture.
class HtmlView : public QTextBrowser {
public:
    explicit HtmlView(std::vector<std::filesystem::path> folders, QWidget *parent = nullptr);

    /// Shows a windows-1251 HTML document.
    void show_document(const std::string &cp1251_html);

    /// Shows an HTML document held in UTF-8.
    void show_utf8_document(const QString &html);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    std::vector<std::filesystem::path> folders_;
};

} // namespace varitask::app
