#include "grading/annotate.h"

#include "core/files.h"
#include "grading/box_looks.h"
#include "grading/sheet_image.h"
#include "platform/program_fonts.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <map>
#include <set>

namespace varitask {

// Member order matters: the painter draws on the writer, which writes to the buffer, which fills
// bytes. Destruction runs in reverse, so each goes before the one it uses.
struct AnnotatedCopies::Pdf {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
};

std::set<std::string> ticked_on_page(const SeriesStore::PageReading &page) {
    std::set<std::string> ticked;
    for (const SeriesStore::BoxReading &b : page.boxes)
        if (b.state == "ticked")
            ticked.insert(b.task + ":" + b.option);
    return ticked;
}

void draw_grade_marks(QPainter &p, const SheetLayout &s, const SheetGrade &g,
                      const SeriesStore::PageReading &reading,
                      const std::map<std::string, std::string> &corrections) {
    auto ring = [&](const RectPt &r, const QColor &colour, bool circle) {
        QPen pen(colour);
        pen.setWidthF(1.6);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QRectF area(r.x0 - 2.5, r.y0 - 2.5, r.width() + 5, r.height() + 5);
        if (circle)
            p.drawEllipse(area);
        else
            p.drawRect(area);
    };
    const QColor green(0, 150, 0), red(210, 0, 0), orange(240, 140, 0), grey(110, 110, 110);
    for (const BoxView &b : box_views(reading, s, corrections, g)) {
        if (b.corrected)
            continue; // the teacher's own answer, not what the scan shows
        switch (b.look) {
        case BoxLook::right:
            ring(b.rect, green, true);
            break;
        case BoxLook::wrong:
            ring(b.rect, red, true);
            break;
        case BoxLook::missed:
            ring(b.rect, green, false);
            break;
        case BoxLook::unclear:
            ring(b.rect, orange, true);
            break;
        case BoxLook::read:
            ring(b.rect, grey, true);
            break;
        case BoxLook::blank:
        case BoxLook::pupil:
            break;
        }
    }
}

AnnotatedCopies::AnnotatedCopies(std::filesystem::path file)
    : file_(std::move(file)), pdf_(std::make_unique<Pdf>()) {}

// Ends the painter while its writer still exists. Pages that were never committed are dropped with
// the buffer.
AnnotatedCopies::~AnnotatedCopies() {
    if (pdf_->painter)
        pdf_->painter->end();
}

void AnnotatedCopies::add(const PageOutcome &graded) {
    if (!graded.grade || graded.scan == nullptr || graded.frame == nullptr || graded.layout == nullptr)
        return;
    const SheetLayout &s = *graded.layout;
    const SheetGrade &g = *graded.grade;
    // The sheet upright, as printed.
    cv::Mat upright = upright_sheet(*graded.scan, *graded.frame, s, 150);
    QImage image(upright.data, upright.cols, upright.rows, static_cast<qsizetype>(upright.step),
                 QImage::Format_Grayscale8);

    if (!pdf_->writer) {
        pdf_->buffer.open(QIODevice::WriteOnly);
        pdf_->writer = std::make_unique<QPdfWriter>(&pdf_->buffer);
        pdf_->writer->setPageSize(QPageSize(QPageSize::A4));
        pdf_->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf_->writer->setResolution(72);
        pdf_->painter = std::make_unique<QPainter>(pdf_->writer.get());
    } else {
        pdf_->writer->newPage();
    }
    QPainter &p = *pdf_->painter;
    p.drawImage(QRectF(0, 0, s.width_pt, s.height_pt), image.convertToFormat(QImage::Format_RGB32));

    const std::map<std::string, std::string> none;
    if (graded.reading != nullptr)
        draw_grade_marks(p, s, g, *graded.reading,
                         graded.corrections != nullptr ? *graded.corrections : none);
    const QColor red(210, 0, 0), orange(240, 140, 0);
    QFont font = program_font(program_fonts().sans);
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(g.needs_review() ? orange : red);
    const std::string pupil = graded.reading != nullptr ? pupil_text(*graded.reading, s, g) : "??";
    std::string head = "Вариант " + std::to_string(g.variant) + ", ученик " + pupil + ": " +
                       std::to_string(g.score) + " из " + std::to_string(g.max) +
                       (g.needs_review() ? " (на проверке)" : "");
    p.drawText(QRectF(0, 2, s.width_pt, 22), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromStdString(head));
    ++pages_;
}

void AnnotatedCopies::commit() {
    if (pdf_->painter) {
        pdf_->painter->end();
        pdf_->painter.reset();
        pdf_->writer.reset();
    }
    write_file_atomically(
        file_, std::string_view(pdf_->bytes.constData(), static_cast<std::size_t>(pdf_->bytes.size())));
}

} // namespace varitask
