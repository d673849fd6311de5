#include "exports/rich_cell.h"

#include "core/cp1251.h"
#include "exports/painter_canvas.h"
#include "exports/pdf_pages.h"
#include "platform/gui_app.h"
#include "series_fixture.h"
#include "variants/html_text.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <gtest/gtest.h>

namespace varitask {

namespace {

const QString picture_scheme = QStringLiteral("varitask-picture:");

} // namespace

/// The reference of how a cell looks: the variant document's HTML laid out by Qt's HTML reader,
/// its pictures drawn from the variant's recordings in their places.
class ReferencePictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    std::vector<const PictureFile *> pictures;
    double device_per_twip = 0;

    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override {
        const PictureFile *picture = at(format);
        if (!picture)
            return QSizeF(0, 0);
        double width = doc->textWidth() > 0 ? doc->textWidth() - 1 : 0;
        double natural = picture_twips(*picture).width() * device_per_twip;
        double scale = natural > width && width > 0 ? device_per_twip * width / natural : device_per_twip;
        return picture_twips(*picture) * scale;
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                    const QTextFormat &format) override {
        if (const PictureFile *picture = at(format)) {
            painter->save();
            draw_picture(*painter, *picture, rect.topLeft(), rect.width() / picture_twips(*picture).width());
            painter->restore();
        }
    }

private:
    const PictureFile *at(const QTextFormat &format) const {
        QString name = format.toImageFormat().name();
        bool ok = false;
        int index = name.mid(picture_scheme.size()).toInt(&ok);
        return ok && index >= 0 && static_cast<std::size_t>(index) < pictures.size() ? pictures[index]
                                                                                     : nullptr;
    }
};

namespace {

class NoResources : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

/// The HTML with each picture tag of the variant pointing at its index, the others dropped.
QString marked(const std::string &html, const Variant &v, std::vector<const PictureFile *> &pictures) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<' && starts_tag(html, i)) {
            HtmlTag tag = read_tag(html, i);
            std::size_t end = tag.end == std::string::npos ? html.size() : tag.end;
            if (tag.name == "img") {
                for (const PictureFile &p : v.pictures)
                    if (p.name == tag.attribute("src")) {
                        std::string align = tag.attribute("align");
                        out += "<img src=\"" + picture_scheme.toStdString() +
                               std::to_string(pictures.size()) + "\"" +
                               (align == "absmiddle" || align == "middle" ? " align=\"middle\"" : "") + ">";
                        pictures.push_back(&p);
                    }
            } else {
                out += html.substr(i, end - i);
            }
            i = end;
        } else {
            out += html[i] == '<' ? std::string("&lt;") : std::string(1, html[i]);
            ++i;
        }
    }
    return QString::fromStdString(to_utf8(out));
}

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long pixels = 0;
};

QImage page() {
    QImage image(1400, 900, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811); // 300 dots to the inch
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    return image;
}

Ink ink_of(const QImage &image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.pixels;
            }
    return ink;
}

/// Where the cell's content leaves ink, and its height.
Ink laid_out(const std::string &html, const Variant &v, double width, const QFont &font, Qt::Alignment align,
             double *height) {
    QImage image = page();
    RichCell cell(read_content(html, v.pictures), v, image, width, font, align);
    *height = cell.height();
    {
        QPainter painter(&image);
        cell.draw(painter, QPointF(0, 0));
    }
    return ink_of(image);
}

/// The same for the HTML reader's layout of the document's text.
Ink read(const std::string &html, const Variant &v, double width, const QFont &font, Qt::Alignment align,
         double *height) {
    QImage image = page();
    NoResources document;
    ReferencePictures objects;
    objects.device_per_twip = image.logicalDpiY() / 1440.0;
    document.documentLayout()->setPaintDevice(&image);
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, &objects);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(align);
    document.setDefaultTextOption(option);
    document.setTextWidth(width);
    document.setHtml(marked(html, v, objects.pictures));
    *height = document.size().height();
    {
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
    }
    return ink_of(image);
}

// A cell's content is laid out without the HTML reader; it must put the same text and the same
// formulas in the same places as the reader does with the document's HTML. (Tables are another
// matter: the reader floats them, see below.)
TEST(RichCell, LooksAsTheHtmlReaderLaysOutTheDocumentsCell) {
    ensure_gui_application();
    Variant v;
    v.pictures.push_back(testing::formula("ImageF/www 1.bmp", "{ch}{12/1}{zn}{12/2}{dr/ }"));
    v.pictures.push_back(
        testing::formula("ImageF/www 2.bmp", "{ch}{12/sq/x+3}{zn}{12/x-1}{dr/=}{ch}{12/2}{zn}{1}{dr/ }"));
    v.pictures.push_back(
        testing::formula("ImageF/www 3.bmp", "{ch}{12/x}{zn}{12/6}{dr/=}{ch}{12/1}{zn}{12/8}{dr/ }"));
    struct Case {
        const char *html;
        double width;
        Qt::Alignment align;
        bool bold;
    } cases[] = {
        {"Задание № 1<br>Решите уравнение:<br>", 600, Qt::AlignHCenter, true},
        {"  4<b>x</b>-4=0  ", 600, Qt::AlignHCenter, false},
        {"<b>x</b>-7&lt;0  <br> <b>x</b>+ 4<u>></u>0  ", 600, Qt::AlignHCenter, false},
        {" 4= 4<b>x</b><sup>2</sup>-6<b>x</b>", 600, Qt::AlignLeft, false},
        {"<b>Ответы</b><br>&nbsp;&nbsp;&nbsp;A.&nbsp; 10<br>&nbsp;&nbsp;&nbsp;B.&nbsp;нет решения", 400,
         Qt::AlignLeft, false},
        {"Сторона квадрата  2 см. Найдите его периметр и <i>площадь</i>.", 300, Qt::AlignHCenter, true},
        {"x &le; 2, y&#8805;1", 400, Qt::AlignLeft, false},
        // Formulas: alone in the cell, after the question, in the middle of a line, centred on the
        // line of an option, and in a text that wraps.
        {"<img src='ImageF/www 2.bmp'>", 400, Qt::AlignHCenter, false},
        {"Задание № 9<br>Решите уравнение:<br><img src='ImageF/www 2.bmp'>", 700, Qt::AlignLeft, false},
        {"Задание № 12<br>Решите пропорцию <img src='ImageF/www 3.bmp'> <br>", 1600, Qt::AlignHCenter, true},
        {"<b>Ответы</b><br>&nbsp;&nbsp;&nbsp;A.&nbsp;<img src='ImageF/www 1.bmp' align='absmiddle'>  <br>"
         "&nbsp;&nbsp;&nbsp;B.&nbsp; 4  ",
         400, Qt::AlignLeft, false},
        {"Найдите корни уравнения <img src='ImageF/www 3.bmp'> и запишите больший из них", 500,
         Qt::AlignHCenter, true},
        {"<img src='ImageF/www 2.bmp'>", 250, Qt::AlignHCenter, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        QFont font = body_font(12, c.bold);
        double laid_height = 0, read_height = 0;
        Ink laid = laid_out(cp(c.html), v, c.width, font, c.align, &laid_height);
        Ink reference = read(cp(c.html), v, c.width, font, c.align, &read_height);
        EXPECT_GT(laid.pixels, 0);
        EXPECT_NEAR(laid_height, read_height, 2);
        EXPECT_NEAR(laid.left, reference.left, 2);
        EXPECT_NEAR(laid.right, reference.right, 2);
        EXPECT_NEAR(laid.top, reference.top, 2);
        EXPECT_NEAR(laid.bottom, reference.bottom, 2);
        EXPECT_NEAR(static_cast<double>(laid.pixels), static_cast<double>(reference.pixels),
                    reference.pixels * 0.03);
    }
}

/// The ink within rows [top, bottom) of an image.
Ink ink_in(const QImage &image, int top, int bottom) {
    return ink_of(image.copy(0, top, image.width(), bottom - top));
}

// A table lays out as a browser shows the document's: the brace of a system twice the size of the
// text beside the lines of its equations, the two in the middle of the cell, and the text after
// the table under it. (The HTML reader floated such a table and made the column of the
// equations as wide as all its lines side by side, which put the system left of the middle.)
TEST(RichCell, ASystemsBraceStandsBesideItsEquationsInTheMiddleOfTheCell) {
    ensure_gui_application();
    const double width = 1200;
    QFont font = body_font(12, true);
    auto draw = [&](const std::string &html, double *height) {
        QImage image = page();
        RichCell cell(read_content(cp(html), {}), Variant{}, image, width, font, Qt::AlignHCenter);
        *height = cell.height();
        QPainter painter(&image);
        cell.draw(painter, QPointF(0, 0));
        return image;
    };
    double line = 0, brace_alone_height = 0, height = 0;
    draw("x", &line);
    Ink brace_alone = ink_of(draw("{", &brace_alone_height));
    QImage system = draw("Решите систему:<table align=center><tr><td><font size=6>{</font></td>"
                         "<td>x + y =  7<br>x - y =  3</td></tr></table><br>после",
                         &height);
    double spacing = 2 * system.logicalDpiY() / 96.0;
    // The question, the table (two lines between the cells' spacing), the line after it.
    EXPECT_NEAR(height, line + (2 * line + 2 * spacing) + line, 2);
    int table_top = static_cast<int>(line), table_bottom = static_cast<int>(3 * line + 2 * spacing);
    Ink table = ink_in(system, table_top, table_bottom);
    ASSERT_GT(table.pixels, 0);
    EXPECT_NEAR((table.left + table.right) / 2.0, width / 2, 3);
    // The brace: the ink from the table's left to the first column without ink.
    int brace_right = table.left;
    for (bool inked = true; inked; ++brace_right) {
        inked = false;
        for (int y = table_top; y < table_bottom && !inked; ++y)
            inked = qGray(system.pixel(brace_right + 1, y)) < 128;
    }
    Ink brace =
        ink_of(system.copy(table.left, table_top, brace_right - table.left + 1, table_bottom - table_top));
    double brace_height = brace.bottom - brace.top, alone_height = brace_alone.bottom - brace_alone.top;
    EXPECT_NEAR(brace_height / alone_height, 2.0, 0.1);
    // The equations start one under the other, from the left of their cell.
    Ink first = ink_of(system.copy(brace_right + 2, table_top, 400, static_cast<int>(line)));
    Ink second =
        ink_of(system.copy(brace_right + 2, table_top + static_cast<int>(line), 400, static_cast<int>(line)));
    EXPECT_NEAR(first.left, second.left, 2);
    // The text after the table stands under it.
    Ink after = ink_in(system, table_bottom, system.height());
    EXPECT_GT(after.pixels, 0);
    EXPECT_LT(after.bottom, static_cast<int>(line) + 2);
}

} // namespace
} // namespace varitask

#include "rich_cell_test.moc"
