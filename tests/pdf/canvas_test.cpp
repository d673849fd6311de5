#include "pdf/canvas.h"
#include "pdf/document.h"

#include "platform/gui_app.h"
#include "platform/program_fonts.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <poppler-document.h>
#include <poppler-font.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace varitask::pdf {
namespace {

constexpr int resolution = 1200;

QSize a4() {
    return QPageSize(QPageSize::A4).sizePixels(resolution);
}

QFont font_of(const QString &family, double points, bool bold, const QPaintDevice &device) {
    QFont f = program_font(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return QFont(f, &device);
}

/// What the documents' pages hold: laid-out lines with a bold part, a raised one and an
/// underlined one, a text
/// drawn by the painter in a box of a scaled painter (as the answer sheet is), grey text, a
/// frame, thin lines, fills, and a clipped text.
void draw_scene(QPainter &p, QPaintDevice &device, int page) {
    const QString text = QStringLiteral("Задание № %1: решите x2 - 9x = 0, ответ йё").arg(page);
    QTextLayout line(text, font_of(program_fonts().serif, 12, false, device), &device);
    QTextCharFormat bold, raised;
    bold.setFontWeight(QFont::Bold);
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    line.setFormats({{0, 13, bold}, {static_cast<int>(text.indexOf(QStringLiteral("x2"))) + 1, 1, raised}});
    line.beginLayout();
    line.createLine().setNumColumns(200);
    line.endLayout();
    draw_layout(p, line, QPointF(850, 900));

    // "≥" as the blocks write it: ">" underlined, the stroke under that sign and nowhere else.
    const QString relation = QStringLiteral("неравенство x-3>0");
    QTextLayout underlined(relation, font_of(program_fonts().serif, 12, false, device), &device);
    QTextCharFormat under;
    under.setFontUnderline(true);
    underlined.setFormats({{static_cast<int>(relation.indexOf(QLatin1Char('>'))), 1, under}});
    underlined.beginLayout();
    underlined.createLine().setNumColumns(100);
    underlined.endLayout();
    draw_layout(p, underlined, QPointF(850, 1160));

    QTextLayout plain(QStringLiteral("Вариант 12 от 21.12.2005"),
                      font_of(program_fonts().serif, 13, true, device), &device);
    plain.beginLayout();
    plain.createLine().setNumColumns(100);
    plain.endLayout();
    draw_layout(p, plain, QPointF(850, 1400));

    p.save();
    p.scale(resolution / 72.0, resolution / 72.0);
    QFont sans = program_font(program_fonts().sans);
    sans.setPixelSize(11);
    sans.setBold(true);
    p.setFont(sans);
    p.setPen(Qt::black);
    p.drawText(QRectF(60, 120, 200, 20), Qt::AlignCenter | Qt::TextSingleLine,
               QStringLiteral("Вариант ответа А"));
    p.setPen(QColor(176, 176, 176));
    sans.setBold(false);
    p.setFont(sans);
    p.drawText(QRectF(60, 150, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("впишите ответ"));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(300, 100, 30, 30), Qt::black);
    p.fillRect(QRectF(307, 107, 16, 16), Qt::white);
    QPen outline(Qt::black);
    outline.setWidthF(0.7);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(350, 100, 40, 25));
    p.restore();

    p.setPen(QPen(Qt::black, 9.375));
    p.drawLine(QPointF(850, 3000), QPointF(8000, 3000));
    p.drawRect(QRectF(850, 3200, 3000, 600));
    p.save();
    p.setClipRect(QRectF(850, 4000, 1200, 400));
    p.setFont(font_of(program_fonts().serif, 20, false, device));
    p.drawText(QPointF(850, 4300), QStringLiteral("обрезанный текст"));
    p.restore();
}

struct Rendered {
    std::string bytes; // poppler reads them where they are, for as long as the document lives
    std::unique_ptr<poppler::document> doc;
    std::vector<std::string> texts;
    std::vector<poppler::image> pages;
};

Rendered render(std::string bytes) {
    Rendered r;
    r.bytes = std::move(bytes);
    r.doc.reset(poppler::document::load_from_raw_data(r.bytes.data(), static_cast<int>(r.bytes.size())));
    if (!r.doc)
        return r;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    for (int i = 0; i < r.doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(r.doc->create_page(i));
        poppler::byte_array text = page->text().to_utf8();
        r.texts.emplace_back(text.begin(), text.end());
        r.pages.push_back(renderer.render_page(page.get(), 100, 100));
    }
    return r;
}

std::string with_qts_writer(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            writer.newPage();
        draw_scene(p, writer, i);
    }
    p.end();
    return buffer.data().toStdString();
}

/// The pages drawn on threads of their own (a canvas each), joined in order into one document.
std::string with_ours(int pages, int threads) {
    FontSet fonts;
    std::vector<std::vector<Page>> drawn(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            Canvas canvas(fonts, a4(), resolution);
            QPainter p(&canvas);
            for (int i = 1 + t; i <= pages; i += threads) {
                draw_scene(p, canvas, i);
                drawn[static_cast<std::size_t>(t)].push_back(canvas.take_page());
            }
        });
    for (std::thread &w : workers)
        w.join();
    std::string bytes;
    Document doc(
        [&](std::string_view b) {
            bytes += b;
            return true;
        },
        fonts, QPageSize(QPageSize::A4).sizePoints());
    for (int i = 0; i < pages; ++i)
        doc.add(
            std::move(drawn[static_cast<std::size_t>(i % threads)][static_cast<std::size_t>(i / threads)]));
    doc.finish("Проверка", "Varitask");
    EXPECT_TRUE(doc.good());
    return bytes;
}

// The largest mean difference of grey over any 16-pixel square of two renderings of a page: the
// writers place the same glyphs and strokes, the rasteriser may round an edge to the
// neighbouring pixel, but a glyph or line out of place shows in its square.
double difference(const poppler::image &a, const poppler::image &b) {
    constexpr int tile = 16;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    double worst = 0;
    for (int ty = 0; ty + tile <= h; ty += tile / 2)
        for (int tx = 0; tx + tile <= w; tx += tile / 2) {
            double total = 0;
            for (int y = ty; y < ty + tile; ++y) {
                const auto *ra =
                    reinterpret_cast<const unsigned char *>(a.const_data() + y * a.bytes_per_row());
                const auto *rb =
                    reinterpret_cast<const unsigned char *>(b.const_data() + y * b.bytes_per_row());
                for (int x = 4 * tx; x < 4 * (tx + tile); ++x)
                    total += std::abs(ra[x] - rb[x]);
            }
            worst = std::max(worst, total / (4.0 * tile * tile));
        }
    return worst;
}

TEST(PdfCanvas, PagesLookAndReadAsQtsOwnWriterDrawsThem) {
    ensure_gui_application();
    Rendered theirs = render(with_qts_writer(2)), ours = render(with_ours(2, 1));
    ASSERT_TRUE(ours.doc) << "poppler opens the file";
    ASSERT_EQ(ours.pages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(ours.texts[i], theirs.texts[i]);
        EXPECT_EQ(ours.pages[i].width(), theirs.pages[i].width());
        EXPECT_EQ(ours.pages[i].height(), theirs.pages[i].height());
        EXPECT_LT(difference(ours.pages[i], theirs.pages[i]), 4);
    }
    EXPECT_NE(ours.texts[0].find("Задание № 1"), std::string::npos) << ours.texts[0];
    // The clipped text shows up to the clip's edge (1200 units from its start: 100 pixels here).
    auto dark = [&](int x0, int x1) {
        int n = 0;
        const poppler::image &page = ours.pages[0];
        for (int y = 335; y < 366; ++y)
            for (int x = x0; x < x1; ++x)
                n += static_cast<unsigned char>(page.const_data()[y * page.bytes_per_row() + 4 * x]) < 128;
        return n;
    };
    EXPECT_GT(dark(75, 165), 100);
    EXPECT_EQ(dark(175, 260), 0);
}

TEST(PdfCanvas, PagesDrawnOnSeveralThreadsJoinInOrderWithEachFontOnce) {
    ensure_gui_application();
    Rendered one = render(with_ours(6, 1)), three = render(with_ours(6, 3));
    ASSERT_TRUE(three.doc);
    ASSERT_EQ(three.texts.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NE(three.texts[i].find("Задание № " + std::to_string(i + 1)), std::string::npos)
            << three.texts[i];
        EXPECT_EQ(three.texts[i], one.texts[i]);
        EXPECT_EQ(difference(three.pages[i], one.pages[i]), 0);
    }
    std::vector<std::string> names;
    for (const poppler::font_info &f : three.doc->fonts()) {
        EXPECT_TRUE(f.is_embedded()) << f.name();
        EXPECT_TRUE(f.is_subset()) << f.name();
        std::string name = f.name().substr(f.name().find('+') + 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name << " once";
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LiberationSans", "LiberationSans-Bold", "LiberationSerif",
                                               "LiberationSerif-Bold"}));
}

TEST(PdfDocument, AFailedWriteIsKeptAndNothingMoreIsWritten) {
    ensure_gui_application();
    FontSet fonts;
    int writes = 0;
    Document doc([&](std::string_view) { return ++writes < 3; }, fonts,
                 QPageSize(QPageSize::A4).sizePoints());
    Canvas canvas(fonts, a4(), resolution);
    QPainter p(&canvas);
    draw_scene(p, canvas, 1);
    doc.add(canvas.take_page());
    doc.finish("x", "Varitask");
    EXPECT_FALSE(doc.good());
    EXPECT_EQ(writes, 3);
}

// The pages hold no pictures: one drawn is not dropped in silence but reported, so that the
// export refuses rather than print a page without it.
TEST(PdfCanvas, AnImageDrawnIsReportedNotDropped) {
    ensure_gui_application();
    FontSet fonts;
    Canvas canvas(fonts, a4(), resolution);
    QPainter p(&canvas);
    p.fillRect(QRectF(0, 0, 100, 100), Qt::black);
    EXPECT_EQ(canvas.failure(), "");
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    p.drawImage(QPointF(200, 200), image);
    EXPECT_EQ(canvas.failure(), "an image");
}

} // namespace
} // namespace varitask::pdf
