// report.pdf: the class, the tasks, the pupils.
#include "results/charts.h"
#include "results/documents.h"
#include "results/pdf_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varitask {
namespace {

using detail::PdfPages;

void class_page(PdfPages &pdf, const ClassResults &r) {
    const double m = PdfPages::margin;
    pdf.line("Итоги" + (r.series.empty() ? std::string() : " серии " + r.series), 18, true);
    pdf.y += 6;
    std::string sheets = "Проверено листков: " + std::to_string(r.pupils.size());
    if (r.waiting_sheets > 0)
        sheets += " (ждут решения учителя: " + std::to_string(r.waiting_sheets) + ")";
    pdf.line(sheets, 11);
    pdf.line("Средний балл: " + fixed_text(r.mean, 1) + " из " + std::to_string(r.max_score) + ", медиана " +
                 fixed_text(r.median, 1),
             11);
    pdf.line("Шкала оценок: 3 — от " + fixed_text(r.scale.three, 0) + " %, 4 — от " +
                 fixed_text(r.scale.four, 0) + " %, 5 — от " + fixed_text(r.scale.five, 0) + " % максимума",
             11);
    pdf.y += 10;
    pdf.line("Баллы класса", 12, true);
    const QRectF chart(m, pdf.y + 4, PdfPages::width - 2 * m, 250);
    draw_score_histogram(pdf.painter(), chart, r);
    pdf.y = chart.bottom() + 16;

    pdf.line("Оценки", 12, true);
    const double row = 18;
    const double n = std::max<std::size_t>(1, r.pupils.size());
    for (int mark = 5; mark >= 2; --mark) {
        const int count = r.marks[static_cast<std::size_t>(mark - 2)];
        QPainter &p = pdf.painter();
        pdf.cell("«" + std::to_string(mark) + "»", m, 30, row, 11, true);
        pdf.cell(std::to_string(count), m + 34, 30, row, 11, false, Qt::black, Qt::AlignRight);
        const double w = 300.0 * count / n;
        p.setPen(Qt::NoPen);
        p.setBrush(mark_colour(mark));
        p.drawRect(QRectF(m + 74, pdf.y + 4, std::max(0.5, w), row - 8));
        pdf.cell(share_text(count / n), m + 80 + w, 60, row, 9);
        pdf.y += row;
    }
    pdf.y += 10;
    std::string hard;
    for (const ItemResult &i : r.items)
        if (i.sheets > 0 && i.right_share() < ClassResults::hard_share)
            hard += (hard.empty() ? "" : ", ") + std::to_string(i.task) + " (" + share_text(i.right_share()) +
                    ")";
    pdf.line("Задания, решённые меньше чем 40 % класса: " + (hard.empty() ? std::string("нет") : hard), 11);
}

std::string discrimination_text(const ItemResult &i) {
    if (!i.discrimination)
        return "—";
    return fixed_text(*i.discrimination, 2);
}

void tasks_page(PdfPages &pdf, const ClassResults &r) {
    const double m = PdfPages::margin;
    pdf.new_page();
    pdf.line("Задания: доля верных, от самого трудного", 14, true);
    const std::vector<const ItemResult *> items = hardest_first(r);
    const double height = std::clamp(16.0 * static_cast<double>(items.size()) + 26, 80.0, 380.0);
    const QRectF chart(m, pdf.y + 4, PdfPages::width - 2 * m, height);
    draw_task_bars(pdf.painter(), chart, r);
    pdf.y = chart.bottom() + 8;
    pdf.line("«!» — задание плохо отличает сильных от слабых (различение ниже " +
                 fixed_text(poor_discrimination, 1) + "), «!!» — слабые решают его лучше сильных.",
             8);
    pdf.y += 6;

    const double row = 15;
    auto header = [&] {
        pdf.cell("Задание", m, 50, row, 9, true);
        pdf.cell("Верно", m + 50, 45, row, 9, true);
        pdf.cell("Различение", m + 95, 60, row, 9, true);
        pdf.cell("Ждут", m + 155, 30, row, 9, true);
        pdf.cell("Что выбирали (ключ и отвлекающие ответы)", m + 185, PdfPages::width - 2 * m - 185, row, 9,
                 true);
        pdf.y += row;
    };
    pdf.room(2 * row);
    header();
    for (const ItemResult *i : items) {
        std::string drew;
        for (const Choice &c : i->choices) {
            std::string share = i->sheets > 0 ? share_text(double(c.count) / i->sheets) : "0 %";
            drew += (drew.empty() ? "" : ";  ") + std::string(c.key ? "ключ " : "") + c.label + " — " + share;
        }
        if (i->blank > 0)
            drew += (drew.empty() ? "" : ";  ") + std::string("пусто — ") + share_text(i->blank_share());
        // A row as high as its choices wrap.
        const double w = PdfPages::width - 2 * m - 185;
        const double height = std::max(row, pdf.wrapped_height(drew, w));
        if (pdf.y + height > PdfPages::height - m) {
            pdf.new_page();
            header();
        }
        const bool poor = i->discrimination && *i->discrimination < poor_discrimination;
        const bool negative = i->discrimination && *i->discrimination < 0;
        const QColor colour = negative ? QColor(200, 0, 0) : Qt::black;
        pdf.cell(std::to_string(i->task) + (poor ? (negative ? " !!" : " !") : ""), m, 50, row, 9, poor,
                 colour);
        pdf.cell(share_text(i->right_share()), m + 50, 45, row, 9);
        pdf.cell(discrimination_text(*i), m + 95, 60, row, 9, false, colour);
        pdf.cell(i->unsure > 0 ? std::to_string(i->unsure) : "", m + 155, 30, row, 9);
        pdf.wrapped(drew, m + 185, w, 8);
        pdf.y += height;
    }
}

void pupils_pages(PdfPages &pdf, const ClassResults &r) {
    const double m = PdfPages::margin;
    pdf.new_page();
    pdf.line("Ученики", 14, true);
    const double row = 15;
    auto header = [&] {
        pdf.cell("№", m, 24, row, 9, true);
        pdf.cell("Ученик", m + 24, 170, row, 9, true);
        pdf.cell("Вариант", m + 194, 45, row, 9, true);
        pdf.cell("Баллы", m + 239, 45, row, 9, true);
        pdf.cell("%", m + 284, 35, row, 9, true);
        pdf.cell("Оценка", m + 319, 40, row, 9, true);
        pdf.cell("Неверно (ждут)", m + 359, PdfPages::width - 2 * m - 359, row, 9, true);
        pdf.y += row;
    };
    header();
    for (const PupilResult &p : r.pupils) {
        if (pdf.y + row > PdfPages::height - m) {
            pdf.new_page();
            header();
        }
        std::vector<int> wrong;
        for (const WrongTask &w : p.wrong)
            wrong.push_back(w.task);
        std::string tasks = numbers_text(wrong);
        if (!p.waiting.empty())
            tasks += (tasks.empty() ? "(" : " (") + numbers_text(p.waiting) + ")";
        pdf.cell(p.pupil ? std::to_string(*p.pupil) : "?", m, 24, row, 9);
        pdf.cell(p.name, m + 24, 166, row, 9);
        pdf.cell(std::to_string(p.variant), m + 194, 45, row, 9);
        pdf.cell(std::to_string(p.score) + " из " + std::to_string(p.max), m + 239, 45, row, 9);
        pdf.cell(percent_text(p.percent), m + 284, 35, row, 9);
        pdf.cell(std::to_string(p.mark), m + 319, 40, row, 9, true, mark_colour(p.mark).darker(130));
        pdf.cell(tasks, m + 359, PdfPages::width - 2 * m - 359, row, 9);
        pdf.y += row;
    }
}

} // namespace

std::string report_pdf(const ClassResults &r) {
    PdfPages pdf("Итоги " + r.series);
    class_page(pdf, r);
    tasks_page(pdf, r);
    pupils_pages(pdf, r);
    return pdf.finish();
}

} // namespace varitask
