#include "results/charts.h"

#include "platform/program_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace varitask {
namespace {

QFont chart_font(double size, bool bold = false) {
    QFont font = program_font(program_fonts().sans);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

/// A step for the count axis that gives about five lines.
int axis_step(int top) {
    for (int step : {1, 2, 5, 10, 20, 50, 100})
        if (top / step <= 5)
            return step;
    return 200;
}

} // namespace

QColor mark_colour(int mark) {
    switch (mark) {
    case 5:
        return {46, 150, 60};
    case 4:
        return {140, 190, 60};
    case 3:
        return {235, 165, 40};
    default:
        return {210, 60, 50};
    }
}

void draw_score_histogram(QPainter &p, const QRectF &area, const ClassResults &r) {
    p.save();
    const int top_score = std::max(1, r.max_score);
    std::vector<int> counts(static_cast<std::size_t>(top_score + 1), 0);
    for (const PupilResult &pupil : r.pupils)
        counts[static_cast<std::size_t>(std::clamp(pupil.score, 0, top_score))]++;
    const int highest = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const int step = axis_step(highest);
    const int axis_top = (highest + step - 1) / step * step;

    const QRectF plot(area.left() + 30, area.top() + 8, area.width() - 38, area.height() - 44);
    p.setFont(chart_font(7));
    QPen grid(QColor(210, 210, 210));
    grid.setWidthF(0.5);
    for (int v = 0; v <= axis_top; v += step) {
        const double y = plot.bottom() - plot.height() * v / axis_top;
        p.setPen(grid);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y - 6, 26, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    const double slot = plot.width() / (top_score + 1);
    for (int score = 0; score <= top_score; ++score) {
        const int count = counts[static_cast<std::size_t>(score)];
        const double x = plot.left() + slot * score;
        if (count > 0) {
            const double h = plot.height() * count / axis_top;
            p.setPen(QPen(QColor(60, 60, 60), 0.5));
            p.setBrush(mark_colour(mark_of(r.scale, score, top_score)));
            p.drawRect(QRectF(x + slot * 0.12, plot.bottom() - h, slot * 0.76, h));
        }
        if (top_score <= 30 || score % 5 == 0) {
            p.setPen(Qt::black);
            p.drawText(QRectF(x, plot.bottom() + 2, slot, 11), Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(score));
        }
    }
    QPen axis(Qt::black);
    axis.setWidthF(0.8);
    p.setPen(axis);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // The marks' bands under the score axis: where each mark starts.
    const double band_y = plot.bottom() + 15;
    for (int score = 0; score <= top_score; ++score) {
        const double x = plot.left() + slot * score;
        p.setPen(Qt::NoPen);
        p.setBrush(mark_colour(mark_of(r.scale, score, top_score)));
        p.drawRect(QRectF(x, band_y, slot, 5));
    }
    p.setPen(Qt::black);
    p.drawText(QRectF(plot.left(), band_y + 7, plot.width(), 12), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromUtf8("баллы (полоса: оценка 2 · 3 · 4 · 5)"));
    p.restore();
}

std::vector<const ItemResult *> hardest_first(const ClassResults &r) {
    std::vector<const ItemResult *> items;
    for (const ItemResult &i : r.items)
        items.push_back(&i);
    std::stable_sort(items.begin(), items.end(), [](const ItemResult *a, const ItemResult *b) {
        return a->right_share() < b->right_share();
    });
    return items;
}

void draw_task_bars(QPainter &p, const QRectF &area, const ClassResults &r) {
    p.save();
    const std::vector<const ItemResult *> items = hardest_first(r);
    const double rows_height = area.height() - 22;
    const double row = items.empty() ? rows_height : rows_height / static_cast<double>(items.size());
    p.setFont(chart_font(std::clamp(row * 0.55, 5.0, 9.0)));
    // The labels and the figures after the bars as wide as the painter's font writes them.
    const QFontMetricsF metrics(p.font(), p.device());
    const double label_w = metrics.horizontalAdvance(QString::fromUtf8("задание 99")) + 8;
    const double tail_w = metrics.horizontalAdvance("100 % (?99) !!") + 6;
    const QRectF plot(area.left() + label_w, area.top() + 4, area.width() - label_w - tail_w, rows_height);
    QPen grid(QColor(210, 210, 210));
    grid.setWidthF(0.5);
    for (int pct = 0; pct <= 100; pct += 20) {
        const double x = plot.left() + plot.width() * pct / 100;
        p.setPen(grid);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(x - 25, plot.bottom() + 2, 50, 11), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(pct) + " %");
    }
    // The line below which a task counts as failed.
    QPen hard(QColor(210, 60, 50));
    hard.setWidthF(0.8);
    hard.setStyle(Qt::DashLine);
    p.setPen(hard);
    const double hard_x = plot.left() + plot.width() * ClassResults::hard_share;
    p.drawLine(QPointF(hard_x, plot.top()), QPointF(hard_x, plot.bottom()));

    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemResult &item = *items[i];
        const double y = plot.top() + row * static_cast<double>(i);
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y, label_w - 4, row), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromUtf8("задание ") + QString::number(item.task));
        const double share = item.right_share();
        QColor fill = share < ClassResults::hard_share ? QColor(210, 60, 50) : QColor(70, 120, 190);
        p.setPen(QPen(QColor(60, 60, 60), 0.5));
        p.setBrush(fill);
        p.drawRect(QRectF(plot.left(), y + row * 0.15, std::max(0.5, plot.width() * share), row * 0.7));
        QString tail = QString::number(static_cast<int>(std::lround(100 * share))) + " %";
        const bool negative = item.discrimination && *item.discrimination < 0;
        const bool poor = item.discrimination && *item.discrimination < poor_discrimination;
        if (item.unsure > 0)
            tail += " (?" + QString::number(item.unsure) + ")";
        p.setPen(negative ? QColor(200, 0, 0) : Qt::black);
        if (poor)
            tail += negative ? " !!" : " !";
        p.drawText(QRectF(plot.right() + 4, y, tail_w, row), Qt::AlignLeft | Qt::AlignVCenter, tail);
    }
    QPen axis(Qt::black);
    axis.setWidthF(0.8);
    p.setPen(axis);
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.restore();
}

} // namespace varitask
