#include "exports/rich_cell.h"

#include "core/cp1251.h"
#include "exports/html_text.h"
#include "exports/painter_canvas.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace varitask {
namespace {

constexpr int picture_object = QTextFormat::UserObject + 1;
constexpr int picture_index = QTextFormat::UserProperty + 1;
constexpr double twips_per_inch = 1440;
const QString picture_scheme = QStringLiteral("varitask-picture:");

} // namespace

/// Draws the pictures of a cell in the text layout, each as its recorded drawing.
class PictureObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    std::vector<const PictureFile *> pictures;
    double device_per_twip = 96.0 / twips_per_inch;

    /// Painter units per twip for a picture in a layout `width` wide.
    double scale_for(const PictureFile &picture, double width) const {
        double natural = picture_twips(picture).width() * device_per_twip;
        return natural > width && width > 0 ? device_per_twip * width / natural : device_per_twip;
    }

    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override {
        const PictureFile *picture = at(format);
        if (!picture)
            return QSizeF(0, 0);
        double width = doc->textWidth() > 0 ? doc->textWidth() - 1 : 0;
        return picture_twips(*picture) * scale_for(*picture, width);
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override {
        const PictureFile *picture = at(format);
        if (!picture)
            return;
        double scale = rect.width() / picture_twips(*picture).width();
        painter->save();
        draw_picture(*painter, *picture, rect.topLeft(), scale);
        painter->restore();
    }

private:
    const PictureFile *at(const QTextFormat &format) const {
        int index = format.intProperty(picture_index);
        return index >= 0 && static_cast<std::size_t>(index) < pictures.size() ? pictures[index] : nullptr;
    }
};

/// A text document that never loads a resource (an image or a style sheet named in the text).
class RichCell::Document : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

namespace {

/// The HTML with every picture tag pointing at the picture's index, the others dropped.
QString marked_html(const std::string &html, const Variant &v, std::vector<const PictureFile *> &pictures,
                    std::vector<bool> &middle) {
    std::string out;
    std::size_t from = 0;
    for (const ImageTag &tag : image_tags(html)) {
        out += text_lt_escaped(std::string_view(html).substr(from, tag.begin - from));
        from = tag.end;
        const PictureFile *picture = find_picture(v, tag.src);
        if (!picture)
            continue;
        out += "<img src=\"" + picture_scheme.toStdString() + std::to_string(pictures.size()) + "\">";
        pictures.push_back(picture);
        middle.push_back(tag.middle);
    }
    out += text_lt_escaped(std::string_view(html).substr(from));
    return QString::fromStdString(to_utf8(out));
}

/// Turns the image placeholders of the laid-out text into picture objects.
void place_pictures(QTextDocument &doc, const std::vector<bool> &middle) {
    struct Found {
        int position, index;
    };
    std::vector<Found> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            QString name = format.toImageFormat().name();
            if (!name.startsWith(picture_scheme))
                continue;
            bool ok = false;
            int index = name.mid(picture_scheme.size()).toInt(&ok);
            // Images with the same format merge into one fragment; each character is one image.
            for (int k = 0; ok && k < fragment.length(); ++k)
                found.push_back({fragment.position() + k, index});
        }
    for (const Found &f : found) {
        QTextCursor cursor(&doc);
        cursor.setPosition(f.position);
        cursor.setPosition(f.position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        format.setObjectType(picture_object);
        format.setProperty(picture_index, f.index);
        if (f.index >= 0 && static_cast<std::size_t>(f.index) < middle.size() && middle[f.index])
            format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cursor.setCharFormat(format);
    }
}

} // namespace

RichCell::RichCell(const std::string &html, const Variant &v, QPaintDevice &device, double width, const QFont &font,
                   Qt::Alignment align)
    : document_(std::make_unique<Document>()), objects_(std::make_unique<PictureObjects>()) {
    objects_->device_per_twip = device.logicalDpiY() / twips_per_inch;
    document_->documentLayout()->setPaintDevice(&device);
    document_->documentLayout()->registerHandler(picture_object, objects_.get());
    document_->setDefaultFont(font);
    document_->setDocumentMargin(0);
    document_->setIndentWidth(16); // screen pixels before the letters of an option list
    QTextOption option = document_->defaultTextOption();
    option.setAlignment(align);
    document_->setDefaultTextOption(option);
    document_->setTextWidth(width);
    std::vector<bool> middle;
    document_->setHtml(marked_html(html, v, objects_->pictures, middle));
    place_pictures(*document_, middle);
}

RichCell::~RichCell() = default;

double RichCell::height() const { return document_->size().height(); }

void RichCell::draw(QPainter &painter, QPointF at) const {
    painter.save();
    painter.translate(at);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document_->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace varitask

#include "rich_cell.moc"
