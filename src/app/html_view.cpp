#include "app/html_view.h"

#include "app/qt_text.h"
#include "variants/html_text.h"

#include <QImage>
#include <QTextDocument>
#include <QUrl>

namespace varitask::app {

HtmlView::HtmlView(std::vector<std::filesystem::path> folders, QWidget *parent)
    : QTextBrowser(parent), folders_(std::move(folders)) {
    setOpenLinks(false);
}

void HtmlView::show_document(const std::string &cp1251_html) {
    // Qt's reader would take the "<0" of "x-15<0" for a tag and drop it; a browser shows it.
    show_utf8_document(qt_text(text_lt_escaped(cp1251_html)));
}

void HtmlView::show_utf8_document(const QString &html) {
    // clear() also drops the pictures the old document had loaded; setHtml alone keeps them.
    document()->clear();
    setHtml(html);
}

QVariant HtmlView::loadResource(int type, const QUrl &name) {
    if (type != QTextDocument::ImageResource)
        return QTextBrowser::loadResource(type, name);
    std::filesystem::path file = fs_from_qt(name.isLocalFile() ? name.toLocalFile() : name.path());
    if (file.is_absolute())
        return QImage(qt_path(file));
    for (const std::filesystem::path &folder : folders_) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / file, ec)) {
            QImage image(qt_path(folder / file));
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

} // namespace varitask::app
