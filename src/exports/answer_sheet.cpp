#include "exports/answer_sheet.h"

#include "sheets/sheet_code.h"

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

std::vector<std::vector<bool>> qr_modules(const std::string &text) {
    // Version 0 lets the library pick the symbol size for the text, so the module count can differ
    // between sheets. The deleter releases the symbol on every way out, the throw below included.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                     QRcode_free);
    if (!code)
        throw Refused("the QR code of \"" + text + "\" cannot be made");
    std::vector<std::vector<bool>> modules(static_cast<std::size_t>(code->width));
    // The library stores the symbol row by row, one byte per module; only the lowest bit tells
    // dark from light.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            modules[static_cast<std::size_t>(y)].push_back((code->data[y * code->width + x] & 1) != 0);
    return modules;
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

    if (!s.code_boxes.empty()) {
        const std::vector<bool> bits = code_bits(s.series, s.variant, s.page);
        for (std::size_t i = 0; i < bits.size() && i < s.code_boxes.size(); ++i)
            if (bits[i])
                fill(s.code_boxes[i], Qt::black);
    }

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
    QPen thin(QColor(90, 90, 90));
    thin.setWidthF(0.5);
    painter.setPen(thin);
    for (const RectPt &r : s.frames)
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
