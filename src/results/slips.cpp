// slips.pdf: a page to hand back to each pupil.
#include "results/charts.h"
#include "results/documents.h"
#include "results/pdf_page.h"

#include "core/refused.h"
#include "grading/annotate.h"
#include "grading/sheet_image.h"

#include <QImage>

#include <set>

namespace varitask {
namespace {

using detail::PdfPages;

std::string trimmed(const std::string &text) {
    const std::size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

/// The sheet as the scan shows it, or (the scan unreadable) its boxes as the store keeps them.
void draw_sheet(QPainter &p, const SeriesStore *store, const StoredSheet &s,
                std::vector<std::string> &notes) {
    const SheetLayout &layout = s.layout;
    p.setPen(QPen(QColor(120, 120, 120), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0, 0, layout.width_pt, layout.height_pt));
    try {
        if (store == nullptr)
            throw Refused("the scan " + s.reading.file + " is not at hand");
        cv::Mat upright = stored_sheet_image(*store, s.reading, 120);
        QImage image(upright.data, upright.cols, upright.rows, static_cast<qsizetype>(upright.step),
                     QImage::Format_Grayscale8);
        p.drawImage(QRectF(0, 0, layout.width_pt, layout.height_pt),
                    image.convertToFormat(QImage::Format_RGB32));
    } catch (const Refused &e) {
        notes.push_back(std::string("the slip of variant ") + std::to_string(s.reading.variant) +
                        " shows the sheet's boxes only: " + e.what());
        QPen pen(QColor(90, 90, 90));
        pen.setWidthF(0.6);
        const std::set<std::string> ticked = ticked_on_page(s.reading);
        auto box = [&](const RectPt &r, bool filled) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(r.x0, r.y0, r.width(), r.height()));
            if (filled) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(60, 60, 60));
                p.drawRect(QRectF(r.x0 + 1.5, r.y0 + 1.5, r.width() - 3, r.height() - 3));
            }
        };
        p.setFont(PdfPages::font(8));
        int labelled = 0;
        for (const SheetBox &b : layout.boxes) {
            box(b.rect, ticked.count(std::to_string(b.task) + ":" + b.option) > 0);
            if (b.task != labelled) { // the task's number before its first box
                labelled = b.task;
                p.setPen(Qt::black);
                p.drawText(QRectF(b.rect.x0 - 40, b.rect.y0, 34, b.rect.height()),
                           Qt::AlignRight | Qt::AlignVCenter, QString::number(b.task));
            }
        }
        for (const PupilBox &b : layout.pupil_boxes)
            box(b.rect,
                ticked.count("pupil:" + std::to_string(b.column) + ":" + std::to_string(b.digit)) > 0);
        p.setFont(PdfPages::font(12));
        p.setPen(QColor(150, 150, 150));
        p.drawText(QRectF(0, 30, layout.width_pt, 24), Qt::AlignCenter,
                   QString::fromUtf8("скан не найден: отметки, как их прочла проверка"));
    }
    draw_grade_marks(p, layout, s.grade, s.reading, s.corrections);
}

void slip_page(PdfPages &pdf, const SeriesStore *store, const StoredSheet &s, const PupilResult &pupil,
               std::vector<std::string> &notes) {
    const double m = PdfPages::margin;
    std::string who = pupil.pupil ? "№ " + std::to_string(*pupil.pupil) : std::string("№ ?");
    if (!pupil.name.empty())
        who += " " + pupil.name;
    pdf.line(who + " · вариант " + std::to_string(pupil.variant), 14, true);
    pdf.line("Баллы: " + std::to_string(pupil.score) + " из " + std::to_string(pupil.max) + " (" +
                 percent_text(pupil.percent) + " %) · оценка " + std::to_string(pupil.mark),
             12, true, m, mark_colour(pupil.mark).darker(140));
    if (!pupil.waiting.empty()) {
        std::string waiting;
        for (int t : pupil.waiting)
            waiting += (waiting.empty() ? "" : ", ") + std::to_string(t);
        pdf.line("Ещё не проверены учителем: " + waiting + " (оценка может стать выше)", 10, false, m,
                 QColor(200, 120, 0));
    }
    // The sheet at about two thirds of its size, its right answers beside it.
    const double scale = 0.62;
    const double top = pdf.y + 6;
    QPainter &p = pdf.painter();
    p.save();
    p.translate(m, top);
    p.scale(scale, scale);
    draw_sheet(p, store, s, notes);
    p.restore();

    const double x = m + s.layout.width_pt * scale + 14;
    pdf.y = top;
    pdf.line("Верные ответы", 11, true, x);
    if (pupil.wrong.empty())
        pdf.line("ошибок нет", 10, false, x);
    for (const WrongTask &w : pupil.wrong) {
        pdf.line("задание " + std::to_string(w.task) + ": " + trimmed(w.key), 10, true, x);
        if (!trimmed(w.answer).empty() && trimmed(w.answer) != trimmed(w.key))
            pdf.line("(" + w.answer + ")", 9, false, x + 10);
        if (pdf.y > top + s.layout.height_pt * scale - 20)
            break; // the list stops where the sheet does
    }
}

} // namespace

std::string slips_pdf(const SeriesStore *store, const std::vector<GradedSheet> &sheets, const ClassResults &r,
                      std::vector<std::string> &notes) {
    PdfPages pdf("Листки " + r.series);
    for (std::size_t i = 0; i < sheets.size() && i < r.pupils.size(); ++i) {
        if (i > 0)
            pdf.new_page();
        slip_page(pdf, store, sheets[i].sheet, r.pupils[i], notes);
    }
    return pdf.finish();
}

} // namespace varitask
