#include "exports/pdf_pages.h"

#include "core/refused.h"
#include "platform/gui_app.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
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
    ensure_gui_application();
    return file;
}

} // namespace

/// The pending file as the writer's output device. Writes never throw inside Qt; a failure is
/// kept by the file and reported when the document is completed.
class PdfPages::Device : public QIODevice {
public:
    explicit Device(PendingFile &file) : file_(file) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override {
        return file_.write(std::string_view(data, static_cast<std::size_t>(length))) ? length : -1;
    }

private:
    PendingFile &file_;
};

PdfPages::PdfPages(const std::filesystem::path &file, const std::string &title)
    : file_(prepared(file)), output_(std::make_unique<Device>(file_)), writer_(output_.get()) {
    writer_.setResolution(dots_per_inch);
    writer_.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer_.setTitle(QString::fromStdString(title));
    writer_.setCreator(QStringLiteral("Varitask"));
    left_ = mm(18);
    width_ = writer_.width() - 2 * left_;
    top_ = mm(15);
    footer_y_ = writer_.height() - mm(12);
    bottom_ = footer_y_ - mm(4);
    if (!painter_.begin(&writer_))
        throw Refused("the file " + file.string() + " cannot be written as PDF");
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

void PdfPages::next_bare_page() {
    if (page_started_)
        writer_.newPage();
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
            std::make_shared<QTextLayout>(QString::fromStdString(utf8), device_font(font, writer_), &writer_);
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
    found->second->draw(&painter_, QPointF(x, top));
    return found->second->lineAt(0).height();
}

void PdfPages::prepare_fonts() {
    for (double points : {10.0, 11.0, 12.0, 13.0})
        for (bool bold : {false, true})
            QFontMetricsF(device_font(body_font(points, bold), writer_), &writer_)
                .horizontalAdvance(QStringLiteral("Вариант 0123456789"));
}

void PdfPages::complete() {
    if (painter_.isActive() && !painter_.end())
        throw Refused("the file " + file_.target().string() + " cannot be written as PDF");
    file_.close();
}

} // namespace varitask
