#pragma once
// The two charts of a class's results, drawn by a painter in vector strokes: the same code draws
// them on a PDF page and in the window.

#include "results/results.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace varitask {

/// The colour a mark is drawn in (2 red .. 5 green).
QColor mark_colour(int mark);

/// How many sheets scored each score 0..max_score, a bar a score coloured by its mark, with the
/// axes, their numbers and the mark thresholds below the bars.
void draw_score_histogram(QPainter &painter, const QRectF &area, const ClassResults &results);

/// The tasks' shares right as bars, the hardest first; a task that tells strong pupils from weak
/// ones poorly is marked with "!", one the weak do better in with "!!" in red.
void draw_task_bars(QPainter &painter, const QRectF &area, const ClassResults &results);

/// The tasks in the order draw_task_bars shows them: the least right share first.
std::vector<const ItemResult *> hardest_first(const ClassResults &results);

} // namespace varitask
