#include "exports/rich_cell.h"

#include "core/cp1251.h"
#include "exports/html_text.h"
#include "exports/painter_canvas.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <tuple>

namespace varitask {
namespace {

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

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                    const QTextFormat &format) override {
        const PictureFile *picture = at(format);
        if (!picture)
            return;
        double scale = rect.width() / picture_twips(*picture).width();
        painter->save();
        draw_picture(*painter, *picture, rect.topLeft(), scale);
        painter->restore();
    }

private:
    /// The picture an image of the text stands for: its name is the scheme and the index.
    const PictureFile *at(const QTextFormat &format) const {
        QString name = format.toImageFormat().name();
        if (!name.startsWith(picture_scheme))
            return nullptr;
        bool ok = false;
        int index = name.mid(picture_scheme.size()).toInt(&ok);
        return ok && index >= 0 && static_cast<std::size_t>(index) < pictures.size() ? pictures[index]
                                                                                     : nullptr;
    }
};

/// A text document that never loads a resource (an image or a style sheet named in the text).
class RichCell::Document : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

namespace {

/// The HTML with every picture tag pointing at the picture's index, the others dropped.
QString marked_html(const std::string &html, const Variant &v, std::vector<const PictureFile *> &pictures) {
    std::string out;
    std::size_t from = 0;
    for (const ImageTag &tag : image_tags(html)) {
        out += text_lt_escaped(std::string_view(html).substr(from, tag.begin - from));
        from = tag.end;
        const PictureFile *picture = find_picture(v, tag.src);
        if (!picture)
            continue;
        out += "<img src=\"" + picture_scheme.toStdString() + std::to_string(pictures.size()) + "\"" +
               (tag.middle ? " align=\"middle\"" : "") + ">";
        pictures.push_back(picture);
    }
    out += text_lt_escaped(std::string_view(html).substr(from));
    return QString::fromStdString(to_utf8(out));
}

/// A text of the few tags that only change the look of characters, laid out as one paragraph.
struct SimpleText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

/// The text as a browser shows it, when its markup is no more than <b> <strong> <i> <em> <u>
/// <sup> <sub> (without attributes), <br> and entities: blanks and line breaks collapsed to one
/// blank, none at the start of a line, <br> a line break. Nothing for any other
/// markup, which the HTML reader lays out.
std::optional<SimpleText> simple_text(const std::string &html) {
    SimpleText out;
    int bold = 0, italic = 0, underline = 0, sup = 0, sub = 0;
    QTextCharFormat current;
    int run_start = 0;
    auto close_run = [&] {
        if (out.text.size() > run_start && !current.properties().isEmpty())
            out.formats.push_back({run_start, static_cast<int>(out.text.size()) - run_start, current});
        run_start = static_cast<int>(out.text.size());
    };
    auto restyle = [&] {
        close_run();
        current = QTextCharFormat();
        if (bold > 0)
            current.setFontWeight(QFont::Bold);
        if (italic > 0)
            current.setFontItalic(true);
        if (underline > 0)
            current.setFontUnderline(true);
        if (sup > 0 || sub > 0)
            current.setVerticalAlignment(sup > 0 ? QTextCharFormat::AlignSuperScript
                                                 : QTextCharFormat::AlignSubScript);
    };
    bool line_start = true;
    std::string pending; // windows-1251 text not yet converted
    auto flush = [&] {
        out.text += QString::fromStdString(to_utf8(pending));
        pending.clear();
    };
    auto character = [&](char c) {
        bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
        if (blank) {
            if (!line_start && (pending.empty() ? !out.text.endsWith(u' ') : pending.back() != ' '))
                pending += ' ';
            return;
        }
        pending += c;
        line_start = false;
    };
    for (std::size_t i = 0; i < html.size();) {
        char c = html[i];
        if (c == '&') {
            std::string decoded;
            std::size_t length = 0;
            if (html.compare(i, 6, "&nbsp;") == 0) {
                pending += '\xA0'; // a blank that stays
                line_start = false;
                i += 6;
            } else if (decode_entity(html, i, decoded, length)) {
                for (char d : decoded)
                    character(d);
                i += length;
            } else {
                character(c);
                ++i;
            }
            continue;
        }
        if (c != '<' || !starts_tag(html, i)) {
            character(c);
            ++i;
            continue;
        }
        std::size_t close = html.find('>', i);
        if (close == std::string::npos)
            return std::nullopt;
        std::string tag;
        for (std::size_t k = i + 1; k < close; ++k)
            tag += static_cast<char>(std::tolower(static_cast<unsigned char>(html[k])));
        bool end_tag = !tag.empty() && tag[0] == '/';
        std::string name = end_tag ? tag.substr(1) : tag;
        if (name == "br" || name == "br/" || name == "br /") {
            pending += '\n'; // stands for the line break until the text is converted
            line_start = true;
            i = close + 1;
            continue;
        }
        int step = end_tag ? -1 : 1;
        int *depth = name == "b" || name == "strong" ? &bold
                     : name == "i" || name == "em"   ? &italic
                     : name == "u"                   ? &underline
                     : name == "sup"                 ? &sup
                     : name == "sub"                 ? &sub
                                                     : nullptr;
        if (!depth)
            return std::nullopt;
        flush();
        *depth = std::max(0, *depth + step);
        restyle();
        i = close + 1;
    }
    flush();
    close_run();
    out.text.replace(u'\n', QChar::LineSeparator);
    return out;
}

} // namespace

struct RichCell::Cache::Entries {
    struct Laid {
        std::shared_ptr<const QTextLayout> layout;
        double height = 0;
    };
    std::map<std::tuple<std::string, QString, double, int>, Laid> laid;
};

RichCell::Cache::Cache() : entries_(std::make_unique<Entries>()) {}
RichCell::Cache::~Cache() = default;

RichCell::RichCell(const std::string &html, const Variant &v, QPaintDevice &device, double width,
                   const QFont &font, Qt::Alignment align, Cache *cache) {
    auto key = std::make_tuple(html, font.key(), width, static_cast<int>(align));
    if (cache) {
        auto found = cache->entries_->laid.find(key);
        if (found != cache->entries_->laid.end()) {
            plain_ = found->second.layout;
            plain_height_ = found->second.height;
            return;
        }
    }
    if (std::optional<SimpleText> simple = simple_text(html)) {
        auto layout = std::make_shared<QTextLayout>(simple->text, font, &device);
        layout->setFormats(simple->formats);
        layout->setCacheEnabled(true); // shaped once, for the layout and the drawing
        QTextOption option(align);
        option.setWrapMode(QTextOption::WordWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true); // as the HTML reader's lines
            line.setLineWidth(width);
            line.setPosition(QPointF(0, plain_height_));
            plain_height_ += line.height();
        }
        layout->endLayout();
        plain_ = layout;
        // A text that holds a number of its variant is rarely met again: the cache keeps a bound.
        if (cache) {
            if (cache->entries_->laid.size() >= 2048)
                cache->entries_->laid.clear();
            cache->entries_->laid.emplace(std::move(key), Cache::Entries::Laid{plain_, plain_height_});
        }
        return;
    }
    document_ = std::make_unique<Document>();
    objects_ = std::make_unique<PictureObjects>();
    objects_->device_per_twip = device.logicalDpiY() / twips_per_inch;
    document_->documentLayout()->setPaintDevice(&device);
    // Every image of the text is a picture of the variant, drawn from its recording: nothing is
    // looked for on disk.
    document_->documentLayout()->registerHandler(QTextFormat::ImageObject, objects_.get());
    document_->setDefaultFont(font);
    document_->setDocumentMargin(0);
    document_->setIndentWidth(16); // screen pixels before the letters of an option list
    QTextOption option = document_->defaultTextOption();
    option.setAlignment(align);
    document_->setDefaultTextOption(option);
    document_->setTextWidth(width);
    // The lines keep their shaped glyphs from the layout for the drawing (the document's layout
    // would shape every line again to draw it): the text's blocks are told so when the text has
    // been read, before they are laid out.
    QObject::connect(document_.get(), &QTextDocument::contentsChange, document_.get(),
                     [doc = document_.get()] {
                         for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
                             block.layout()->setCacheEnabled(true);
                     });
    document_->setHtml(marked_html(html, v, objects_->pictures));
}

RichCell::~RichCell() = default;

double RichCell::height() const {
    return plain_ ? plain_height_ : document_->size().height();
}

void RichCell::draw(QPainter &painter, QPointF at) const {
    if (plain_) {
        painter.setPen(Qt::black);
        plain_->draw(&painter, at);
        return;
    }
    painter.save();
    painter.translate(at);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document_->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace varitask

#include "rich_cell.moc"
