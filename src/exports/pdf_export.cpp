#include "exports/series_export.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"
#include "exports/keys.h"
#include "exports/pdf_pages.h"
#include "exports/rich_cell.h"
#include "variants/wording.h"

#include <QFontMetricsF>
#include <QPen>

#include <algorithm>
#include <memory>
#include <optional>

namespace varitask {
namespace {

// The variant document's table is 700 pixels wide; its cells keep their share of the page.
constexpr double table_px = 700;
constexpr double expression_px = 330;
constexpr double root_question_px = 550;
constexpr double least_question_px = 200;
constexpr double padding_px = 4;

std::string u8(const std::string &cp1251) {
    return to_utf8(cp1251);
}

/// A phrase of the documents' wording as they show it, with its texts put in (UTF-8).
std::string phrase(const char *utf8, const std::string &first = "", const std::string &second = "") {
    return u8(as_shown(worded(utf8, first, second)));
}

std::string title_line(const Variant &v) {
    return phrase(wording::variant_title, v.number_text, v.date);
}

std::string key_title_line(const Variant &v) {
    return phrase(wording::answers_title, v.number_text, v.date);
}

Run text_run(std::string cp1251, bool bold = false) {
    Run r;
    r.text = std::move(cp1251);
    r.bold = bold;
    return r;
}

Content text_content(std::string cp1251, bool bold = false) {
    return {text_run(std::move(cp1251), bold)};
}

QPen border_pen(const PdfPages &pages) {
    return QPen(Qt::black, pages.px(1) * 0.75);
}

/// One cell of a table row: its text laid out, where it stands and how it sits in the row.
struct Cell {
    std::unique_ptr<RichCell> text;
    double x = 0, width = 0;
    Qt::Alignment valign = Qt::AlignVCenter;
};

/// A row of cells side by side, as tall as its tallest cell, drawn with its borders.
class Row {
public:
    Row(PdfPages &pages) : pages_(pages) {}

    void add(const Content &content, const Variant &v, double x, double width, const QFont &font,
             Qt::Alignment align, Qt::Alignment valign) {
        double pad = pages_.px(padding_px);
        Cell cell;
        cell.x = x;
        cell.width = width;
        cell.valign = valign;
        cell.text = std::make_unique<RichCell>(content, v, pages_.device(), std::max(1.0, width - 2 * pad),
                                               font, align, &pages_.cells());
        height_ = std::max(height_, cell.text->height() + 2 * pad);
        cells_.push_back(std::move(cell));
    }

    double height() const { return height_; }

    /// Draws the row from y, scaled down to `fit` when it is taller.
    void draw(double y, double fit = 0) {
        QPainter &painter = pages_.painter();
        painter.save();
        painter.translate(0, y);
        if (fit > 0 && height_ > fit) {
            double s = fit / height_;
            painter.translate(pages_.left(), 0);
            painter.scale(s, s);
            painter.translate(-pages_.left(), 0);
        }
        double pad = pages_.px(padding_px);
        for (const Cell &cell : cells_) {
            double free = height_ - 2 * pad - cell.text->height();
            double dy = cell.valign & Qt::AlignTop ? 0 : cell.valign & Qt::AlignBottom ? free : free / 2;
            cell.text->draw(painter, QPointF(cell.x + pad, pad + dy));
            painter.setPen(border_pen(pages_));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(cell.x, 0, cell.width, height_));
        }
        painter.restore();
    }

private:
    PdfPages &pages_;
    std::vector<Cell> cells_;
    double height_ = 0;
};

/// The options cell as the variant document shows it: its heading, then the lettered list. The
/// letters are text of their lines, so they stand on the line a fraction picture is centred on
/// (list markers would stay at the top of a tall line).
Content options_content(const VariantTask &task) {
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
    return task.option_mode != 2 && !task.content.options.empty();
}

/// The row of one task: question, expression and options cells, in the variant document's widths.
std::unique_ptr<Row> task_row(PdfPages &pages, const Variant &v, const VariantTask &task) {
    double unit = pages.width() / table_px;
    bool options = shows_options(task);
    double options_px = options ? std::max(100, task.options_width) : 0;
    double expression = task.root_start || !task.expression_cell ? 0 : expression_px;
    double question = table_px - expression - options_px;
    if (task.root_start && options)
        question = std::min(root_question_px, table_px - 100);
    if (question < least_question_px) {
        double shrink = (table_px - least_question_px) / (expression + options_px);
        expression *= shrink;
        options_px *= shrink;
        question = least_question_px;
    }
    if (task.root_start)
        options_px = table_px - question;

    auto row = std::make_unique<Row>(pages);
    double x = pages.left();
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
    if (options)
        row->add(options_content(task), v, x, pages.left() + pages.width() - x, body_font(12), Qt::AlignLeft,
                 Qt::AlignVCenter);
    return row;
}

/// The answer sheet: task numbers over empty cells, in rows of as many as fit the page.
class AnswerSheet {
public:
    AnswerSheet(PdfPages &pages, int tasks) : pages_(pages), tasks_(tasks) {
        label_ = pages.mm(42);
        double free = pages.width() - label_;
        // Cells of 10 mm at least: 13 tasks to a row (a hair more than that, so rounding keeps the last).
        per_row_ = std::max(1, std::min(tasks_, static_cast<int>(free / pages.mm(10) + 1e-6)));
        cell_ = std::min(pages.mm(20), free / per_row_);
        rows_ = tasks_ == 0 ? 0 : (tasks_ + per_row_ - 1) / per_row_;
    }

    double height() const {
        return heading() + rows_ * (number_h() + answer_h()) + (rows_ - 1) * pages_.mm(2);
    }

    void draw(double y) {
        pages_.text(pages_.left(), y, phrase(wording::sheet_caption), body_font(12, true));
        y += heading();
        QPainter &painter = pages_.painter();
        for (int r = 0; r < rows_; ++r) {
            int first = r * per_row_ + 1, last = std::min(tasks_, first + per_row_ - 1);
            double x = pages_.left();
            cell(x, y, label_, number_h(), phrase(wording::task_numbers), true);
            cell(x, y + number_h(), label_, answer_h(), phrase(wording::right_answer), true);
            x += label_;
            for (int n = first; n <= last; ++n, x += cell_) {
                cell(x, y, cell_, number_h(), std::to_string(n), false);
                cell(x, y + number_h(), cell_, answer_h(), "", false);
            }
            y += number_h() + answer_h() + pages_.mm(2);
        }
        (void)painter;
    }

private:
    double heading() const { return pages_.mm(8); }
    double number_h() const { return pages_.mm(7); }
    double answer_h() const { return pages_.mm(11); }

    void cell(double x, double y, double w, double h, const std::string &text, bool bold) {
        QPainter &painter = pages_.painter();
        painter.setPen(border_pen(pages_));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(x, y, w, h));
        if (text.empty())
            return;
        QFont font = body_font(11, bold);
        double line = QFontMetricsF(font, &pages_.device()).height();
        pages_.text(x, y + (h - line) / 2, text, font, w, Qt::AlignHCenter);
    }

    PdfPages &pages_;
    int tasks_, per_row_ = 1, rows_ = 0;
    double label_ = 0, cell_ = 0;
};

/// The pupils' copies: every variant from a new page.
class PupilCopies {
public:
    explicit PupilCopies(const std::filesystem::path &file) : pages_(file, phrase(wording::copies)) {}

    void add(const Variant &v) {
        page_ = 0;
        next_page(v);
        double h = pages_.text(pages_.left(), pages_.y, title_line(v), body_font(13, true));
        pages_.y += h + pages_.mm(3);
        h = pages_.text(pages_.left(), pages_.y, u8(worded(wording::pupil_line)), body_font(12));
        pages_.y += h + pages_.mm(5);

        for (const VariantTask &task : v.tasks) {
            if (!task.written)
                continue;
            std::unique_ptr<Row> row = task_row(pages_, v, task);
            // A task is never split across pages: it goes whole onto the next one.
            if (row->height() > pages_.room() && pages_.y > pages_.top())
                next_page(v);
            double fit = pages_.bottom() - pages_.top();
            row->draw(pages_.y, fit);
            pages_.y += std::min(row->height(), fit);
        }

        AnswerSheet sheet(pages_, static_cast<int>(v.tasks.size()));
        double gap = pages_.mm(6);
        if (gap + sheet.height() > pages_.room())
            next_page(v);
        else
            pages_.y += gap;
        sheet.draw(pages_.y);
        pages_.check();
    }

    PdfPages &pages() { return pages_; }

private:
    void next_page(const Variant &v) {
        ++page_;
        pages_.next_page(phrase(wording::variant_page, v.number_text, std::to_string(page_)));
    }

    PdfPages pages_;
    int page_ = 0;
};

/// The key of every variant: a table of task, key letters and the answer as the pupil sees it.
class KeyPages {
public:
    explicit KeyPages(const std::filesystem::path &file) : pages_(file, phrase(wording::answers)) {}

    void add(const Variant &v) {
        if (page_ == 0)
            next_page();
        double unit = pages_.width() / table_px;
        double number_w = 90 * unit, key_w = 110 * unit;
        auto header = std::make_unique<Row>(pages_);
        QFont bold = body_font(11, true), plain = body_font(11);
        double x = pages_.left();
        header->add(text_content(worded(wording::key_task)), v, x, number_w, bold, Qt::AlignHCenter,
                    Qt::AlignVCenter);
        header->add(text_content(worded(wording::key_letters)), v, x + number_w, key_w, bold,
                    Qt::AlignHCenter, Qt::AlignVCenter);
        header->add(text_content(worded(wording::key_answer)), v, x + number_w + key_w,
                    pages_.width() - number_w - key_w, bold, Qt::AlignLeft, Qt::AlignVCenter);
        std::vector<std::unique_ptr<Row>> rows;
        double total = pages_.mm(8) + header->height();
        for (const VariantTask &task : v.tasks) {
            auto row = std::make_unique<Row>(pages_);
            std::string letters = task.option_mode == 2 ? std::string() : task.key;
            row->add(text_content(std::to_string(task.number)), v, x, number_w, plain, Qt::AlignHCenter,
                     Qt::AlignVCenter);
            row->add(text_content(letters), v, x + number_w, key_w, plain, Qt::AlignHCenter,
                     Qt::AlignVCenter);
            row->add(answer_content(task), v, x + number_w + key_w, pages_.width() - number_w - key_w, plain,
                     Qt::AlignLeft, Qt::AlignVCenter);
            total += row->height();
            rows.push_back(std::move(row));
        }
        // A variant's key stays on one page when it fits one; otherwise its rows go on whole.
        double gap = first_on_page_ ? 0 : pages_.mm(6);
        if (gap + total > pages_.room() && !first_on_page_)
            next_page();
        else
            pages_.y += gap;
        first_on_page_ = false;
        pages_.text(pages_.left(), pages_.y, key_title_line(v), body_font(12, true));
        pages_.y += pages_.mm(8);
        header->draw(pages_.y);
        pages_.y += header->height();
        double fit = pages_.bottom() - pages_.top();
        for (auto &row : rows) {
            if (row->height() > pages_.room() && pages_.y > pages_.top()) {
                next_page();
                first_on_page_ = false;
            }
            row->draw(pages_.y, fit);
            pages_.y += std::min(row->height(), fit);
        }
        pages_.check();
    }

    PdfPages &pages() { return pages_; }

private:
    void next_page() {
        ++page_;
        first_on_page_ = true;
        pages_.next_page(phrase(wording::key_page, std::to_string(page_)));
    }

    PdfPages pages_;
    int page_ = 0;
    bool first_on_page_ = true;
};

class PdfExport final : public SeriesExport {
public:
    explicit PdfExport(const std::filesystem::path &file) : copies_(file), key_(pdf_key_path(file)) {}

    void add(const Variant &v) override {
        copies_.add(v);
        key_.add(v);
        ++variants_;
    }

    void complete() override {
        if (variants_ == 0)
            throw Refused("no variant was built for " + shown(copies_.pages().target()));
        copies_.pages().complete();
        key_.pages().complete();
    }

    std::vector<std::filesystem::path> commit() override {
        copies_.pages().commit();
        key_.pages().commit();
        return {copies_.pages().target(), key_.pages().target()};
    }

private:
    PupilCopies copies_;
    KeyPages key_;
    int variants_ = 0;
};

} // namespace

std::filesystem::path pdf_key_path(const std::filesystem::path &file) {
    std::filesystem::path key = file;
    key.replace_filename(file.stem().string() + "_otv" + file.extension().string());
    return key;
}

std::unique_ptr<SeriesExport> pdf_export(const std::filesystem::path &file) {
    return std::make_unique<PdfExport>(file);
}

} // namespace varitask
