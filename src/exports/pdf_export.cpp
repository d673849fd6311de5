#include "exports/pdf_export.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"
#include "exports/answer_sheet.h"
#include "exports/background_export.h"
#include "exports/ordered_threads.h"
#include "exports/pdf_layout.h"
#include "exports/pdf_pages.h"
#include "variants/wording.h"

#include <QFontMetricsF>
#include <QPen>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace varitask {
namespace {

std::string u8(const std::string &cp1251) {
    return to_utf8(cp1251);
}

std::string title_line(const Variant &v) {
    return phrase(wording::variant_title, v.number_text, v.date);
}

std::string key_title_line(const Variant &v) {
    return phrase(wording::answers_title, v.number_text, v.date);
}

QPen border_pen(const PdfPages &pages) {
    return QPen(Qt::black, pages.px(1) * 0.75);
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
        QFont font = device_font(body_font(11, bold), pages_.device());
        double line = QFontMetricsF(font, &pages_.device()).height();
        pages_.text(x, y + (h - line) / 2, text, font, w, Qt::AlignHCenter);
    }

    PdfPages &pages_;
    int tasks_, per_row_ = 1, rows_ = 0;
    double label_ = 0, cell_ = 0;
};

/// One variant of the pupils' copies, drawn: its pages, and which of them is its answer sheet.
struct DrawnCopy {
    std::vector<pdf::Page> pages;
    int sheet_page = 0; ///< of these pages, from 1; 0: none
    int variant = 0;
};

/// Draws the pupils' copy of a variant, every variant from a new page, on one thread.
class CopyDrawer {
public:
    CopyDrawer(pdf::FontSet &fonts, const std::filesystem::path &file, PdfSheets sheets)
        : pages_(
              fonts, [this](pdf::Page p) { drawn_.pages.push_back(std::move(p)); }, file),
          sheets_(std::move(sheets)) {}

    PdfPages &pages() { return pages_; }

    DrawnCopy draw(const Variant &v) {
        drawn_ = {};
        first_page_ = pages_.page_number() + 1;
        page_ = 0;
        next_page(v);
        double h = pages_.text(pages_.left(), pages_.y, title_line(v), body_font(13, true));
        pages_.y += h + pages_.mm(3);
        h = pages_.text(pages_.left(), pages_.y, u8(worded(wording::pupil_line)), body_font(12));
        pages_.y += h + pages_.mm(5);

        for (const std::unique_ptr<Row> &row :
             task_rows(v, pages_.geometry(), pages_.device(), pages_.cells())) {
            // A task is never split across pages: it goes whole onto the next one.
            if (row->height() > pages_.room() && pages_.y > pages_.top())
                next_page(v);
            double fit = pages_.bottom() - pages_.top();
            row->draw(pages_.painter(), pages_.y, fit);
            pages_.y += std::min(row->height(), fit);
        }

        if (sheets_.on) {
            // The answers go on the sheet that follows, a page of its own.
            pages_.y += pages_.mm(6);
            pages_.text(pages_.left(), pages_.y, phrase(wording::on_the_sheet), body_font(12, true));
            pages_.next_bare_page();
            SheetLayout layout = answer_sheet_layout(v, sheets_.series);
            QPainter &painter = pages_.painter();
            painter.save();
            double scale = PdfPages::resolution() / 72; // the sheet is laid out in points
            painter.scale(scale, scale);
            draw_answer_sheet(painter, layout);
            painter.restore();
            drawn_.sheet_page = pages_.page_number() - first_page_ + 1;
            drawn_.variant = layout.variant;
        } else {
            AnswerSheet sheet(pages_, static_cast<int>(v.tasks.size()));
            double gap = pages_.mm(6);
            if (gap + sheet.height() > pages_.room())
                next_page(v);
            else
                pages_.y += gap;
            sheet.draw(pages_.y);
        }
        pages_.finish_page();
        pages_.check();
        return std::move(drawn_);
    }

private:
    void next_page(const Variant &v) {
        ++page_;
        pages_.next_page(phrase(wording::variant_page, v.number_text, std::to_string(page_)));
    }

    DrawnCopy drawn_;
    PdfPages pages_;
    PdfSheets sheets_;
    int page_ = 0, first_page_ = 1;
};

/// The threads that draw the pupils' copies by default: two where there are two cores. Beside a
/// press, whose builders and pages of HTML take the other cores, more gain nothing; alone (a kept
/// series exported again) two draw the series in three quarters of the time of one.
int copy_threads(int asked) {
    return asked > 0 ? asked : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
}

/// The pupils' copies: the variants drawn on several threads, their pages written as they come.
class PupilCopies {
public:
    PupilCopies(const std::filesystem::path &file, const PdfSheets &sheets, int threads)
        : file_(file, phrase(wording::copies)), sheets_(sheets),
          threads_(
              copy_threads(threads),
              [this] {
                  auto drawer = std::make_shared<CopyDrawer>(file_.fonts(), file_.target(), sheets_);
                  drawer->pages().prepare_fonts();
                  return [drawer](const Variant &v) { return drawer->draw(v); };
              },
              [this](DrawnCopy drawn) { join(std::move(drawn)); }) {}

    void add(const Variant &v) { threads_.add(v); }

    PdfFile &file() { return file_; }

    void complete() {
        threads_.finish();
        file_.complete();
    }

private:
    void join(DrawnCopy drawn) {
        int before = file_.pages();
        for (pdf::Page &page : drawn.pages)
            file_.add(std::move(page));
        if (drawn.sheet_page > 0)
            (*sheets_.pages)[drawn.variant] = before + drawn.sheet_page;
        file_.check();
    }

    PdfFile file_;
    PdfSheets sheets_;
    OrderedThreads<DrawnCopy> threads_;
};

/// The key of every variant: a table of task, key letters and the answer as the pupil sees it.
class KeyPages {
public:
    explicit KeyPages(const std::filesystem::path &file)
        : file_(file, phrase(wording::answers)),
          pages_(
              file_.fonts(), [this](pdf::Page p) { file_.add(std::move(p)); }, file) {}

    void add(const Variant &v) {
        if (page_ == 0)
            next_page();
        KeyTable table = key_table(v, pages_.geometry(), pages_.device(), pages_.cells());
        double total = pages_.mm(8) + table.header->height();
        for (const std::unique_ptr<Row> &row : table.rows)
            total += row->height();
        // A variant's key stays on one page when it fits one; otherwise its rows go on whole.
        double gap = first_on_page_ ? 0 : pages_.mm(6);
        if (gap + total > pages_.room() && !first_on_page_)
            next_page();
        else
            pages_.y += gap;
        first_on_page_ = false;
        pages_.text(pages_.left(), pages_.y, key_title_line(v), body_font(12, true));
        pages_.y += pages_.mm(8);
        table.header->draw(pages_.painter(), pages_.y);
        pages_.y += table.header->height();
        double fit = pages_.bottom() - pages_.top();
        for (const std::unique_ptr<Row> &row : table.rows) {
            if (row->height() > pages_.room() && pages_.y > pages_.top()) {
                next_page();
                first_on_page_ = false;
            }
            row->draw(pages_.painter(), pages_.y, fit);
            pages_.y += std::min(row->height(), fit);
        }
        pages_.check();
        file_.check();
    }

    PdfPages &pages() { return pages_; }
    PdfFile &file() { return file_; }

    void complete() {
        pages_.finish_page();
        pages_.check();
        file_.complete();
    }

private:
    void next_page() {
        ++page_;
        first_on_page_ = true;
        pages_.next_page(phrase(wording::key_page, std::to_string(page_)));
    }

    PdfFile file_;
    PdfPages pages_;
    int page_ = 0;
    bool first_on_page_ = true;
};

/// The key as an export of its own, to be written on a thread of its own.
class KeyExport final : public SeriesSink {
public:
    explicit KeyExport(const std::filesystem::path &file) : key_(file) {}

    void prepare() override { key_.pages().prepare_fonts(); }
    void add(const Variant &v) override { key_.add(v); }
    void complete() override { key_.complete(); }

    std::vector<std::filesystem::path> commit() override {
        key_.file().commit();
        return {key_.file().target()};
    }

private:
    KeyPages key_;
};

/// The copies drawn on threads of their own and written on the caller's, the key beside them on a
/// thread of its own: the key does not wait for the copies' pages, and both files are completed
/// (and reach the disk) at once.
class PdfExport final : public SeriesSink {
public:
    PdfExport(const std::filesystem::path &file, const PdfSheets &sheets, int threads)
        : copies_(file, sheets, threads),
          key_(background_export(std::make_unique<KeyExport>(pdf_key_path(file)))) {}

    void add(const Variant &v) override {
        key_->add(v); // queued: the key's thread draws it while the copies are drawn here
        copies_.add(v);
        ++variants_;
    }

    void complete() override {
        if (variants_ == 0)
            throw Refused("no variant was built for " + shown(copies_.file().target()));
        key_->begin_complete();
        copies_.complete();
        key_->complete();
    }

    std::vector<std::filesystem::path> commit() override {
        copies_.file().commit();
        std::vector<std::filesystem::path> key = key_->commit();
        return {copies_.file().target(), key.front()};
    }

private:
    PupilCopies copies_;
    std::unique_ptr<SeriesSink> key_;
    int variants_ = 0;
};

} // namespace

std::filesystem::path pdf_key_path(const std::filesystem::path &file) {
    std::filesystem::path key = file;
    key.replace_filename(file.stem().string() + "_otv" + file.extension().string());
    return key;
}

std::unique_ptr<SeriesSink> pdf_export(const std::filesystem::path &file, const PdfSheets &sheets,
                                       int threads) {
    return std::make_unique<PdfExport>(file, sheets, threads);
}

} // namespace varitask
