#include "exports/pdf_pages.h"

#include "core/refused.h"
#include "pdf/deflate.h"
#include "platform/gui_app.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QTextLayout>

#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace varitask {
namespace {

constexpr int dots_per_inch = 1200;

/// Checked once, before the first writer exists.
std::filesystem::path prepared(const std::filesystem::path &file) {
    // file_ is the first member initialised, so passing the path through here runs this before
    // writer_ and painter_ are built.
    ensure_gui_application();
    return file;
}

/// A4 in device units, as the pages are laid out.
QSize page_units() {
    return QPageSize(QPageSize::A4).sizePixels(dots_per_inch);
}

} // namespace

PdfFile::PdfFile(const std::filesystem::path &file, const std::string &title)
    : file_(prepared(file)), title_(title),
      document_([this](std::string_view bytes) { return file_.write(bytes); }, fonts_,
                QPageSize(QPageSize::A4).sizePoints()) {}

void PdfFile::complete() {
    if (document_.pages() == 0)
        document_.add(pdf::Page{pdf::deflated(""), {}}); // a PDF has a page
    document_.finish(title_, "Varitask");
    file_.check();
    file_.close();
}

PdfPages::PdfPages(pdf::FontSet &fonts, std::function<void(pdf::Page)> finished, std::filesystem::path file)
    : finished_(std::move(finished)), file_(std::move(file)), canvas_(fonts, page_units(), dots_per_inch) {
    left_ = mm(18);
    width_ = canvas_.width() - 2 * left_;
    top_ = mm(15);
    footer_y_ = canvas_.height() - mm(12);
    bottom_ = footer_y_ - mm(4);
    if (!painter_.begin(&canvas_))
        throw Refused("the file " + file_.string() + " cannot be written as PDF");
}

PdfPages::~PdfPages() {
    if (painter_.isActive())
        painter_.end();
}

double PdfPages::resolution() {
    return dots_per_inch;
}

double PdfPages::mm(double millimetres) const {
    return millimetres / 25.4 * dots_per_inch;
}

double PdfPages::px(double pixels) const {
    return pixels * dots_per_inch / 96.0;
}

void PdfPages::finish_page() {
    if (page_started_)
        finished_(canvas_.take_page());
    page_started_ = false;
}

void PdfPages::next_bare_page() {
    finish_page();
    page_started_ = true;
    ++pages_;
    y = top_;
}

void PdfPages::next_page(const std::string &footer_text) {
    next_bare_page();
    QFont font = body_font(10);
    text(left_, footer_y_, footer_text, font, width_, Qt::AlignHCenter);
}

double PdfPages::text(double x, double top, const std::string &utf8, const QFont &font, double width,
                      Qt::Alignment align) {
    // Lines recur on every page and in every variant (the footer, the sheet's numbers): each is
    // shaped once.
    auto key = std::make_tuple(utf8, font_key(font), width, static_cast<int>(align));
    auto found = lines_.find(key);
    if (found == lines_.end()) {
        if (lines_.size() >= 1024)
            lines_.clear();
        auto layout =
            std::make_shared<QTextLayout>(QString::fromStdString(utf8), device_font(font, canvas_), &canvas_);
        layout->setCacheEnabled(true);
        layout->setTextOption(QTextOption(align));
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (width > 0)
            line.setLineWidth(width);
        else
            line.setNumColumns(static_cast<int>(utf8.size()) + 1);
        line.setLeadingIncluded(true);
        layout->endLayout();
        found = lines_.emplace(std::move(key), layout).first;
    }
    painter_.setPen(Qt::black);
    pdf::draw_layout(painter_, *found->second, QPointF(x, top));
    return found->second->lineAt(0).height();
}

void PdfPages::prepare_fonts() {
    for (double points : {10.0, 11.0, 12.0, 13.0})
        for (bool bold : {false, true})
            QFontMetricsF(device_font(body_font(points, bold), canvas_), &canvas_)
                .horizontalAdvance(QStringLiteral("Вариант 0123456789"));
}

void PdfPages::check() const {
    if (!canvas_.failure().empty())
        throw Refused("the file " + file_.string() + " cannot be written as PDF: it would hold " +
                      canvas_.failure());
}

} // namespace varitask
