#pragma once
// A PDF of A4 pages drawn in points, with a cursor for lines of text (internal to results/).

#include "platform/program_fonts.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <string>

namespace varitask::detail {

class PdfPages {
public:
    static constexpr double width = 595.2756, height = 841.8898, margin = 40;

    PdfPages(const std::string &title) {
        buffer_.open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(&buffer_);
        writer_->setPageSize(QPageSize(QPageSize::A4));
        writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
        writer_->setResolution(72);
        writer_->setTitle(QString::fromStdString(title));
        writer_->setCreator("varitask");
        painter_ = std::make_unique<QPainter>(writer_.get());
        painter_->setRenderHint(QPainter::Antialiasing);
    }
    QPainter &painter() { return *painter_; }

    void new_page() {
        writer_->newPage();
        y = margin;
    }
    /// A new page when fewer than `needed` points are left.
    void room(double needed) {
        if (y + needed > height - margin)
            new_page();
    }
    /// A line of text at the cursor, the cursor below it.
    void line(const std::string &text, double size = 10, bool bold = false, double x = margin,
              QColor colour = Qt::black) {
        room(size * 1.5);
        painter_->setFont(font(size, bold));
        painter_->setPen(colour);
        painter_->drawText(QRectF(x, y, width - margin - x, size * 1.5), Qt::AlignLeft | Qt::AlignVCenter,
                           QString::fromStdString(text));
        y += size * 1.5;
    }
    /// Text in a cell of a table row at the cursor (the cursor stays).
    void cell(const std::string &text, double x, double w, double h, double size = 9, bool bold = false,
              QColor colour = Qt::black, Qt::Alignment align = Qt::AlignLeft) {
        painter_->setFont(font(size, bold));
        painter_->setPen(colour);
        painter_->drawText(QRectF(x, y, w, h), align | Qt::AlignVCenter | Qt::TextSingleLine,
                           painter_->fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight,
                                                              static_cast<int>(w)));
    }
    /// Text wrapped in a cell of the width at the cursor (the cursor stays); the height it takes.
    double wrapped(const std::string &text, double x, double w, double size = 8) {
        const double height = wrapped_height(text, w, size);
        painter_->setPen(Qt::black);
        painter_->drawText(QRectF(x, y + 2, w, height), Qt::TextWordWrap, QString::fromStdString(text));
        return height;
    }
    /// The height wrapped() takes for the text.
    double wrapped_height(const std::string &text, double w, double size = 8) {
        painter_->setFont(font(size));
        return painter_->boundingRect(QRectF(0, 0, w, 1000), Qt::TextWordWrap, QString::fromStdString(text))
                   .height() +
               4;
    }
    static QFont font(double size, bool bold = false) {
        QFont f = program_font(program_fonts().sans);
        f.setPointSizeF(size);
        f.setBold(bold);
        return f;
    }
    /// Ends the document; its bytes.
    std::string finish() {
        painter_->end();
        painter_.reset();
        writer_.reset();
        return std::string(bytes_.constData(), static_cast<std::size_t>(bytes_.size()));
    }

    double y = margin;

private:
    QByteArray bytes_;
    QBuffer buffer_{&bytes_};
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace varitask::detail
