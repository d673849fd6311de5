#include "exports/rich_cell.h"

#include "core/cp1251.h"
#include "exports/pdf_pages.h"
#include "platform/gui_app.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace varitask {
namespace {

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long pixels = 0;
};

/// Where a cell's text leaves ink on a page of 300 dots to the inch, and how much.
Ink ink_of(const std::string &html, double width, Qt::Alignment align, double *height) {
    QImage page(1000, 600, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    RichCell cell(html, Variant{}, page, width, body_font(12, false), align);
    *height = cell.height();
    {
        QPainter painter(&page);
        cell.draw(painter, QPointF(0, 0));
    }
    Ink ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.pixels;
            }
    return ink;
}

// Texts of a few character-level tags are laid out without the HTML reader; a <span> around them
// sends them through it. Both must put the same text in the same place.
TEST(RichCell, ASimpleTextLooksAsTheHtmlReaderLaysItOut) {
    ensure_gui_application();
    struct Case {
        const char *html;
        double width;
        Qt::Alignment align;
    } cases[] = {
        {"Задание № 1<br>Решите уравнение:<br>", 600, Qt::AlignHCenter},
        {"  4<b>x</b>-4=0  ", 600, Qt::AlignHCenter},
        {"<b>x</b>-7&lt;0  <br> <b>x</b>+ 4<u>></u>0  ", 600, Qt::AlignHCenter},
        {" 4= 4<b>x</b><sup>2</sup>-6<b>x</b>", 600, Qt::AlignLeft},
        {"<b>Ответы</b><br>&nbsp;&nbsp;&nbsp;A.&nbsp; 10<br>&nbsp;&nbsp;&nbsp;B.&nbsp;нет решения", 400,
         Qt::AlignLeft},
        {"Сторона квадрата  2 см. Найдите его периметр и <i>площадь</i>.", 300, Qt::AlignHCenter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        double simple_height = 0, read_height = 0;
        Ink simple = ink_of(cp(c.html), c.width, c.align, &simple_height);
        Ink read = ink_of(cp(std::string("<span>") + c.html + "</span>"), c.width, c.align, &read_height);
        EXPECT_GT(simple.pixels, 0);
        EXPECT_NEAR(simple_height, read_height, 2);
        EXPECT_NEAR(simple.left, read.left, 2);
        EXPECT_NEAR(simple.right, read.right, 2);
        EXPECT_NEAR(simple.top, read.top, 2);
        EXPECT_NEAR(simple.bottom, read.bottom, 2);
        EXPECT_NEAR(static_cast<double>(simple.pixels), static_cast<double>(read.pixels), read.pixels * 0.03);
    }
}

} // namespace
} // namespace varitask
