#include "exports/answer_sheet.h"

#include "core/cp1251.h"
#include "core/refused.h"
#include "platform/program_fonts.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>

#include <qrencode.h>

#include <algorithm>
#include <memory>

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

std::string letter(std::size_t k) {
    return std::string(1, static_cast<char>('A' + k));
}

/// One row of boxes on the sheet, before it is placed.
struct Row {
    int task = 0;
    std::string label;                ///< UTF-8
    std::vector<std::string> options; ///< the boxes' names
    std::vector<std::string> letters; ///< what is printed in them
    bool open = false;                ///< a write-in box and the teacher's "верно" / "неверно"
};

std::vector<Row> rows_of(const Variant &v, std::map<int, std::vector<std::string>> &key) {
    std::vector<Row> rows;
    for (const VariantTask &t : v.tasks) {
        if (!t.written)
            continue;
        std::string number = std::to_string(t.number);
        if (t.option_mode == 2 || t.options.empty()) {
            Row r;
            r.task = t.number;
            r.label = number;
            r.open = true;
            r.options = {"верно", "неверно"};
            rows.push_back(r);
            key[t.number] = {"верно"};
            continue;
        }
        if (t.keyed_in_order && t.keyed_options.size() == 2) {
            // One row per position of the key, labelled as the wording names it.
            for (int position = 1; position <= 2; ++position) {
                Row r;
                r.task = t.number;
                std::string label = static_cast<std::size_t>(position) <= t.asked.labels.size()
                                        ? to_utf8(t.asked.labels[static_cast<std::size_t>(position - 1)])
                                        : std::to_string(position);
                r.label = number + ", " + label;
                for (std::size_t k = 0; k < t.options.size(); ++k) {
                    r.options.push_back(std::to_string(position) + ":" + letter(k));
                    r.letters.push_back(letter(k));
                }
                rows.push_back(r);
            }
            key[t.number] = {"1:" + letter(t.keyed_options[0]), "2:" + letter(t.keyed_options[1])};
            continue;
        }
        Row r;
        r.task = t.number;
        r.label = number;
        for (std::size_t k = 0; k < t.options.size(); ++k) {
            r.options.push_back(letter(k));
            r.letters.push_back(letter(k));
        }
        rows.push_back(r);
        std::vector<std::string> keyed;
        for (std::size_t k : t.keyed_options)
            keyed.push_back(letter(k));
        key[t.number] = keyed;
    }
    return rows;
}

} // namespace

std::string sheet_payload(const std::string &series, int variant, int page) {
    return "VT:" + series + ":" + std::to_string(variant) + ":" + std::to_string(page);
}

std::vector<std::vector<bool>> qr_modules(const std::string &text) {
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                     QRcode_free);
    if (!code)
        throw Refused("the QR code of \"" + text + "\" cannot be made");
    std::vector<std::vector<bool>> modules(static_cast<std::size_t>(code->width));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            modules[static_cast<std::size_t>(y)].push_back((code->data[y * code->width + x] & 1) != 0);
    return modules;
}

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
    text("Номер в списке", rect(edge, y - 6 * mm, 60 * mm, 5 * mm), 10, true);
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
    text("Закрасьте квадрат полностью. Чтобы исправить, сотрите метку.", rect(edge, y, W - 2 * edge, 5 * mm),
         10, true);
    y += 8 * mm;

    std::vector<Row> rows = rows_of(v, s.key);
    const double top = y, bottom = H - edge - mark - 4 * mm;
    const std::size_t per_column = static_cast<std::size_t>(std::max(1.0, (bottom - top) / row_height));
    const bool two_columns = rows.size() > per_column;
    const double column_width = two_columns ? (W - 2 * edge) / 2 : W - 2 * edge;
    const double row_label = two_columns ? row_label_narrow : row_label_wide;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        std::size_t column = two_columns && i >= (rows.size() + 1) / 2 ? 1 : 0;
        std::size_t line = column == 1 ? i - (rows.size() + 1) / 2 : i;
        double x = edge + static_cast<double>(column) * column_width;
        double ry = top + static_cast<double>(line) * row_height;
        text(r.label, rect(x, ry, row_label - 1 * mm, box), 9, true);
        x += row_label;
        if (r.open) {
            RectPt write_in =
                rect(x, ry - 0.5 * mm, std::min(55 * mm, column_width - row_label - 45 * mm), 6 * mm);
            s.write_in.emplace_back(r.task, write_in);
            x = write_in.x1 + 3 * mm;
            for (const std::string &verdict : r.options) {
                RectPt b = rect(x, ry, box, box);
                s.boxes.push_back({r.task, verdict, b});
                text(verdict, rect(b.x1 + 1 * mm, ry, 16 * mm, box), 8);
                x = b.x1 + 1 * mm + 16 * mm;
            }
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

void draw_answer_sheet(QPainter &painter, const SheetLayout &s) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    auto fill = [&](const RectPt &r, const QColor &colour) {
        painter.fillRect(QRectF(r.x0, r.y0, r.width(), r.height()), colour);
    };
    for (const RectPt &m : s.corner_marks)
        fill(m, Qt::black);
    const RectPt &tl = s.corner_marks[0];
    double inset = (tl.width() - s.corner_hole_pt) / 2;
    fill({tl.x0 + inset, tl.y0 + inset, tl.x1 - inset, tl.y1 - inset}, Qt::white);

    std::vector<std::vector<bool>> modules = qr_modules(s.qr_payload);
    const double n = static_cast<double>(modules.size());
    const double module = s.qr.width() / (n + 8); // four modules of quiet zone on each side
    for (std::size_t y = 0; y < modules.size(); ++y)
        for (std::size_t x = 0; x < modules.size(); ++x)
            if (modules[y][x]) {
                double px = s.qr.x0 + (4 + static_cast<double>(x)) * module;
                double py = s.qr.y0 + (4 + static_cast<double>(y)) * module;
                // A hair wider than the module, so neighbours join without seams.
                painter.fillRect(QRectF(px, py, module + 0.01, module + 0.01), Qt::black);
            }

    QPen outline(Qt::black);
    outline.setWidthF(0.7);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    auto frame = [&](const RectPt &r) { painter.drawRect(QRectF(r.x0, r.y0, r.width(), r.height())); };
    for (const SheetBox &b : s.boxes)
        frame(b.rect);
    for (const PupilBox &b : s.pupil_boxes)
        frame(b.rect);
    for (const auto &[task, r] : s.write_in)
        frame(r);

    QFont font = program_font(program_fonts().sans);
    for (const SheetText &t : s.texts) {
        font.setPixelSize(std::max(1, static_cast<int>(t.size_pt + 0.5)));
        font.setBold(t.bold);
        painter.setFont(font);
        painter.setPen(t.grey ? QColor(176, 176, 176) : QColor(Qt::black));
        QRectF area(t.rect.x0, t.rect.y0, t.rect.width(), t.rect.height());
        int flags = t.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
        painter.drawText(area, flags | Qt::TextSingleLine, QString::fromStdString(t.text));
    }
    painter.restore();
}

} // namespace varitask
