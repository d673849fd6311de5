#include "sheets/sheet_layout.h"

#include "core/cp1251.h"
#include "sheets/sheet_code.h"
#include "sheets/sheet_rows.h"

#include <algorithm>

namespace varitask {
namespace {

constexpr double mm = 72.0 / 25.4; // points in a millimetre

// The frame: corner marks 8 mm, 10 mm from the edges.
constexpr double edge = 10 * mm, mark = 8 * mm, hole = 3.2 * mm;
// The QR symbol with its quiet zone of four modules.
constexpr double qr_side = 26 * mm;
// Boxes: at least 4 mm a side, apart enough that a mark does not reach the next.
constexpr double box = 5 * mm, box_gap = 3 * mm, row_height = 7.5 * mm, label_width = 28 * mm;
// A row's label ("12, положительный") in one column of rows, and in each of two.
constexpr double row_label_wide = 38 * mm, row_label_narrow = 30 * mm;

RectPt rect(double x, double y, double w, double h) {
    return {x, y, x + w, y + h};
}

} // namespace

SheetLayout answer_sheet_layout(const Variant &v, const std::string &series) {
    SheetLayout s;
    s.series = series;
    s.variant = static_cast<int>(v.nom_file);
    s.qr_payload = sheet_payload(series, s.variant, s.page);
    const double W = s.width_pt, H = s.height_pt;
    s.corner_marks = {rect(edge, edge, mark, mark), rect(W - edge - mark, edge, mark, mark),
                      rect(edge, H - edge - mark, mark, mark),
                      rect(W - edge - mark, H - edge - mark, mark, mark)};
    s.corner_hole_pt = hole;
    s.qr = rect(W - edge - mark - 3 * mm - qr_side, edge, qr_side, qr_side);
    // The second code between the bottom corner marks (sheets of variants beyond its reach have none).
    if (s.variant >= 1 && s.variant <= 1023)
        for (std::size_t i = 0; i < code_bit_count; ++i)
            s.code_boxes.push_back(rect(edge + mark + 8 * mm + static_cast<double>(i) * 4 * mm,
                                        H - edge - mark / 2 - 1.5 * mm, 3 * mm, 3 * mm));

    const double left = edge + mark + 4 * mm, right = s.qr.x0 - 4 * mm;
    auto text = [&](std::string t, RectPt r, double size, bool bold = false) {
        s.texts.push_back({std::move(t), r, size, bold, false, false});
    };
    text("Серия " + series, rect(left, edge, right - left, 6 * mm), 11, true);
    text("Вариант " + v.number_text, rect(left, edge + 6 * mm, right - left, 7 * mm), 14, true);
    text(to_utf8(v.date), rect(left, edge + 13 * mm, right - left, 6 * mm), 10);
    text("Фамилия, имя: ________________________________", rect(left, edge + 20 * mm, right - left, 7 * mm),
         11);

    // The pupil's number in the class list: tens and units, a row of boxes 0..9 each.
    double y = edge + mark + 26 * mm;
    text("Номер в списке", rect(edge, y - 6 * mm, 32 * mm, 5 * mm), 10, true);
    text("01–09: в десятках отметьте 0", rect(edge + 32 * mm, y - 6 * mm, 70 * mm, 5 * mm), 9);
    for (int column = 1; column <= 2; ++column) {
        text(column == 1 ? "десятки" : "единицы", rect(edge, y, label_width, box), 9);
        for (int d = 0; d <= 9; ++d) {
            RectPt r = rect(edge + label_width + d * (box + box_gap), y, box, box);
            s.pupil_boxes.push_back({column, d, r});
            s.texts.push_back({std::to_string(d), r, 8, false, true, true});
        }
        y += row_height;
    }
    y += 2 * mm;
    // What the pupil is told fits what the sheet holds: boxes to fill, answers to write, or both.
    std::vector<SheetBoxRow> rows = sheet_rows(v, s.key);
    const bool choices = std::any_of(rows.begin(), rows.end(), [](const SheetBoxRow &r) { return !r.open; });
    const bool written = std::any_of(rows.begin(), rows.end(), [](const SheetBoxRow &r) { return r.open; });
    if (choices) {
        text(std::string("Закрасьте квадрат полностью ручкой или тёмным карандашом") +
                 (written ? "; ответ без вариантов запишите в рамке." : "."),
             rect(edge, y, W - 2 * edge, 5 * mm), 10, true);
        y += 5 * mm;
        text("Чтобы исправить: карандаш сотрите, закрашенный ручкой квадрат зачеркните крестом.",
             rect(edge, y, W - 2 * edge, 5 * mm), 9);
    } else {
        text("Запишите ответ в рамке ручкой или тёмным карандашом.", rect(edge, y, W - 2 * edge, 5 * mm), 10,
             true);
    }
    y += 8 * mm;

    const double top = y, bottom = H - edge - mark - 4 * mm;
    const std::size_t per_column = static_cast<std::size_t>(std::max(1.0, (bottom - top) / row_height));
    const bool two_columns = rows.size() > per_column;
    const double column_width = two_columns ? (W - 2 * edge) / 2 : W - 2 * edge;
    const double row_label = two_columns ? row_label_narrow : row_label_wide;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SheetBoxRow &r = rows[i];
        std::size_t column = two_columns && i >= (rows.size() + 1) / 2 ? 1 : 0;
        std::size_t line = column == 1 ? i - (rows.size() + 1) / 2 : i;
        double x = edge + static_cast<double>(column) * column_width;
        double ry = top + static_cast<double>(line) * row_height;
        text(r.label, rect(x, ry, row_label - 1 * mm, box), 9, true);
        x += row_label;
        if (r.open) {
            // The write-in field, then the teacher's verdict in a frame of its own: "для учителя",
            // the two boxes and their words; it stays within the row's height and column.
            constexpr double caption = 12.5 * mm, word = 11 * mm,
                             teacher = 2 * mm + caption + 2 * (box + 0.8 * mm + word);
            RectPt write_in = rect(x, ry - 0.5 * mm,
                                   std::min(55 * mm, column_width - row_label - teacher - 5 * mm), 6 * mm);
            s.write_in.emplace_back(r.task, write_in);
            x = write_in.x1 + 3 * mm;
            const double from = x;
            text("для учителя", rect(x + 1 * mm, ry, caption, box), 5.5);
            x += 1 * mm + caption;
            for (const std::string &verdict : r.options) {
                RectPt b = rect(x, ry, box, box);
                s.boxes.push_back({r.task, verdict, b});
                text(verdict, rect(b.x1 + 0.8 * mm, ry, word, box), 8);
                x = b.x1 + 0.8 * mm + word;
            }
            s.frames.push_back({from, ry - 1 * mm, x + 1 * mm, ry + box + 1 * mm});
            continue;
        }
        for (std::size_t k = 0; k < r.options.size(); ++k) {
            RectPt b = rect(x + static_cast<double>(k) * (box + box_gap), ry, box, box);
            s.boxes.push_back({r.task, r.options[k], b});
            s.texts.push_back({r.letters[k], b, 8, false, true, true});
        }
    }
    return s;
}

} // namespace varitask
