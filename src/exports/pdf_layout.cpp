#include "exports/pdf_layout.h"

#include "core/cp1251.h"
#include "exports/keys.h"
#include "exports/pdf_pages.h"
#include "variants/wording.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace varitask {
namespace {

// The variant document's table is 700 pixels wide; its cells keep their share of the page.
constexpr double table_px = 700;
// These widths are shares of table_px, so on a page 1400 units wide the expression cell takes 660.
constexpr double expression_px = 330;
constexpr double root_question_px = 550;
constexpr double least_question_px = 200;
constexpr double padding_px = 4;

Run text_run(std::string cp1251, bool bold = false) {
    Run r;
    r.text = std::move(cp1251);
    r.bold = bold;
    return r;
}

/// An answer as the key page draws it: "sqrt(73)", as a key for spreadsheets writes an exact
/// root, is the root sign before 73.
Content with_root_signs(const Content &answer) {
    Content out;
    for (const Run &run : answer) {
        if (run.kind != Run::Kind::text || run.text.find("sqrt(") == std::string::npos) {
            out.push_back(run);
            continue;
        }
        std::string rest = run.text;
        for (std::size_t at = rest.find("sqrt("); at != std::string::npos; at = rest.find("sqrt(")) {
            std::size_t close = rest.find(')', at);
            if (close == std::string::npos)
                break;
            Run before = run, sign = run, radicand = run;
            before.text = rest.substr(0, at);
            sign.kind = Run::Kind::symbol;
            sign.text.clear();
            sign.code = U'\u221A';
            radicand.text = rest.substr(at + 5, close - at - 5);
            if (!before.text.empty())
                out.push_back(before);
            out.push_back(sign);
            out.push_back(radicand);
            rest = rest.substr(close + 1);
        }
        if (!rest.empty()) {
            Run tail = run;
            tail.text = rest;
            out.push_back(tail);
        }
    }
    return out;
}

Content text_content(std::string cp1251, bool bold = false) {
    return {text_run(std::move(cp1251), bold)};
}

/// The options cell as the variant document shows it: its heading, then the lettered list. The
/// letters are text of their lines, so they stand on the line a fraction picture is centred on
/// (list markers would stay at the top of a tall line).
Content options_content(const VariantTask &task) {
    // The text stays in CP1251, where \xA0 is the no-break space. The one line_break run is copied
    // before each option, so the heading has a line to itself, and the third option begins with
    // "C.".
    Content content = text_content(worded(wording::answers), true);
    Run line_break;
    line_break.kind = Run::Kind::line_break;
    char letter = 'A';
    for (const Content &option : task.content.options) {
        content.push_back(line_break);
        content.push_back(text_run(std::string("\xA0\xA0\xA0") + letter++ + ".\xA0"));
        content.insert(content.end(), option.begin(), option.end());
    }
    return content;
}

bool shows_options(const VariantTask &task) {
    return task.option_mode != OptionMode::none && !task.content.options.empty();
}

/// The row of one task: question, expression and options cells, in the variant document's widths.
std::unique_ptr<Row> task_row(const PageGeometry &page, QPaintDevice &device, RichCell::Cache &cache,
                              const Variant &v, const VariantTask &task) {
    double unit = page.width / table_px;
    bool options = shows_options(task);
    double options_px = options ? std::max(100, task.options_width) : 0;
    double expression = task.root_start || !task.expression_cell ? 0 : expression_px;
    double question = table_px - expression - options_px;
    if (task.root_start && options)
        question = std::min(root_question_px, table_px - 100);
    // Wide options can leave the question too little, or even less than nothing. With
    // options_width 400 and an expression, 700 - 330 - 400 = -30, so both are multiplied by 500 /
    // 730 (to about 226 and 274) and the question gets 200. The divisor is above 500 whenever this
    // branch runs, so it can't be zero.
    if (question < least_question_px) {
        double shrink = (table_px - least_question_px) / (expression + options_px);
        expression *= shrink;
        options_px *= shrink;
        question = least_question_px;
    }
    // With root_start the options get what the question leaves, 700 - 550 = 150, whatever
    // options_width asks for.
    if (task.root_start)
        options_px = table_px - question;

    auto row = std::make_unique<Row>(page, device, &cache);
    double x = page.left;
    Content question_content = task.content.question;
    if (task.root_start)
        question_content.insert(question_content.end(), task.content.expression.begin(),
                                task.content.expression.end());
    // The question cell is a table heading in the document: bold and centred.
    row->add(question_content, v, x, question * unit, body_font(12, !task.root_start),
             task.root_start ? Qt::AlignLeft : Qt::AlignHCenter, Qt::AlignVCenter);
    x += question * unit;
    if (expression > 0) {
        row->add(task.content.expression, v, x, expression * unit, body_font(12), Qt::AlignHCenter,
                 Qt::AlignTop);
        x += expression * unit;
    }
    // The last cell runs to the page's right edge instead of using its computed width, so rounding
    // can't leave the border short.
    if (options)
        row->add(options_content(task), v, x, page.left + page.width - x, body_font(12), Qt::AlignLeft,
                 Qt::AlignVCenter);
    return row;
}

} // namespace

void Row::add(const Content &content, const Variant &v, double x, double width, const QFont &font,
              Qt::Alignment align, Qt::Alignment valign) {
    // Text wraps inside the padding, with a floor of 1 so that a very narrow cell still gets a
    // positive width.
    double pad = page_.px(padding_px);
    Cell cell;
    cell.x = x;
    cell.width = width;
    cell.valign = valign;
    cell.text =
        std::make_unique<RichCell>(content, v, device_, std::max(1.0, width - 2 * pad), font, align, cache_);
    height_ = std::max(height_, cell.text->height() + 2 * pad);
    cells_.push_back(std::move(cell));
}

void Row::draw(QPainter &painter, double y, double fit) const {
    painter.save();
    painter.translate(0, y);
    // A row taller than a whole page is shrunk in both directions: height 1200 with fit 900 gives
    // 0.75. Scaling happens around the left margin, so the row keeps its left edge and becomes
    // narrower. A fit of zero or less turns this off.
    if (fit > 0 && height_ > fit) {
        double s = fit / height_;
        painter.translate(page_.left, 0);
        painter.scale(s, s);
        painter.translate(-page_.left, 0);
    }
    double pad = page_.px(padding_px);
    for (const Cell &cell : cells_) {
        // Never negative, since add keeps height_ at least the text height plus both pads; the
        // tallest cell gets 0. Any alignment other than top or bottom is centred.
        double free = height_ - 2 * pad - cell.text->height();
        double dy = cell.valign & Qt::AlignTop ? 0 : cell.valign & Qt::AlignBottom ? free : free / 2;
        cell.text->draw(painter, QPointF(cell.x + pad, pad + dy));
        painter.setPen(QPen(Qt::black, page_.px(1) * 0.75));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(cell.x, 0, cell.width, height_));
    }
    painter.restore();
}

std::vector<std::unique_ptr<Row>> task_rows(const Variant &v, const PageGeometry &page, QPaintDevice &device,
                                            RichCell::Cache &cache) {
    std::vector<std::unique_ptr<Row>> rows;
    // Tasks without the written flag get no row here, whereas key_table lists every task.
    for (const VariantTask &task : v.tasks)
        if (task.written)
            rows.push_back(task_row(page, device, cache, v, task));
    return rows;
}

KeyTable key_table(const Variant &v, const PageGeometry &page, QPaintDevice &device, RichCell::Cache &cache) {
    double unit = page.width / table_px;
    double number_w = 90 * unit, key_w = 110 * unit, answer_w = page.width - number_w - key_w;
    QFont bold = body_font(11, true), plain = body_font(11);
    double x = page.left;
    KeyTable table;
    table.header = std::make_unique<Row>(page, device, &cache);
    table.header->add(text_content(worded(wording::key_task)), v, x, number_w, bold, Qt::AlignHCenter,
                      Qt::AlignVCenter);
    table.header->add(text_content(worded(wording::key_letters)), v, x + number_w, key_w, bold,
                      Qt::AlignHCenter, Qt::AlignVCenter);
    table.header->add(text_content(worded(wording::key_answer)), v, x + number_w + key_w, answer_w, bold,
                      Qt::AlignLeft, Qt::AlignVCenter);
    for (const VariantTask &task : v.tasks) {
        auto row = std::make_unique<Row>(page, device, &cache);
        std::string letters = task.option_mode == OptionMode::none ? std::string() : task.key;
        row->add(text_content(std::to_string(task.number)), v, x, number_w, plain, Qt::AlignHCenter,
                 Qt::AlignVCenter);
        row->add(text_content(letters), v, x + number_w, key_w, plain, Qt::AlignHCenter, Qt::AlignVCenter);
        row->add(with_root_signs(answer_content(task)), v, x + number_w + key_w, answer_w, plain,
                 Qt::AlignLeft, Qt::AlignVCenter);
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Returns UTF-8 for text drawn directly on a page; row cells take the CP1251 result of worded
// instead.
std::string phrase(const char *utf8, const std::string &first, const std::string &second) {
    return to_utf8(as_shown(worded(utf8, first, second)));
}

} // namespace varitask
