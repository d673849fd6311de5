#pragma once

#include "core/pending_file.h"
#include "exports/fonts.h"
#include "exports/pdf_layout.h"
#include "exports/rich_cell.h"
#include "pdf/canvas.h"
#include "pdf/document.h"
#include "pdf/fonts.h"

#include <QFont>
#include <QPainter>
#include <QTextLayout>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace varitask {

/// A PDF written into a pending file as its pages come (A4). Its fonts are those the pages of
/// its PdfPages drew in, on whatever thread.
class PdfFile {
public:
    PdfFile(const std::filesystem::path &file, const std::string &title);
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    pdf::FontSet &fonts() { return fonts_; }
    void add(pdf::Page page) { document_.add(std::move(page)); }
    int pages() const { return document_.pages(); }

    /// Ends the document in its pending file; refused, naming the file, when writing failed.
    void complete();
    void commit() { file_.commit(); }
    void check() const { file_.check(); }
    const std::filesystem::path &target() const { return file_.target(); }

private:
    PendingFile file_;
    std::string title_;
    pdf::FontSet fonts_;
    pdf::Document document_;
};

/// Pages being drawn on one thread, in device units of 1200 to the inch, the painter's origin
/// at the page's top-left corner; each finished page is handed to `finished`. Each page gets
/// its footer when it starts.
class PdfPages {
public:
    PdfPages(pdf::FontSet &fonts, std::function<void(pdf::Page)> finished, std::filesystem::path file);
    ~PdfPages();
    PdfPages(const PdfPages &) = delete;
    PdfPages &operator=(const PdfPages &) = delete;

    QPainter &painter() { return painter_; }
    QPaintDevice &device() { return canvas_; }
    RichCell::Cache &cells() { return cells_; }

    /// Device units of a length in millimetres, in screen pixels (1/96 inch).
    double mm(double millimetres) const;
    double px(double pixels) const;

    PageGeometry geometry() const { return {resolution(), left_, width_}; }
    static double resolution();

    double left() const { return left_; }
    double width() const { return width_; }
    double top() const { return top_; }
    double bottom() const { return bottom_; }
    double room() const { return bottom_ - y; } ///< what is left of the page below y

    /// Starts a page and draws its footer; y goes to the top.
    void next_page(const std::string &footer_text);
    /// Starts a page without a footer (an answer sheet, whose marks stand where a footer would).
    void next_bare_page();
    /// Hands on the page being drawn, if any; the next page starts anew.
    void finish_page();
    /// The pages started so far, from 1.
    int page_number() const { return pages_; }

    /// Makes the font engines of the documents' text for this thread (a thread makes its own on
    /// first use), so that the first variant does not wait for them.
    void prepare_fonts();

    /// Refused, naming the file, when something was drawn that a PDF page of ours cannot hold.
    void check() const;

    /// Draws one line of text (UTF-8, as it stands: no markup) at (x, y) from its top, `width`
    /// wide for the alignment (0: as wide as the text); returns its height.
    double text(double x, double y, const std::string &utf8, const QFont &font, double width = 0,
                Qt::Alignment align = Qt::AlignLeft);

    double y = 0; ///< where the next block goes

private:
    std::function<void(pdf::Page)> finished_;
    std::filesystem::path file_;
    pdf::Canvas canvas_;
    QPainter painter_;
    RichCell::Cache cells_;
    std::map<std::tuple<std::string, FontKey, double, int>, std::shared_ptr<QTextLayout>> lines_;
    bool page_started_ = false;
    int pages_ = 0;
    double left_ = 0, width_ = 0, top_ = 0, bottom_ = 0, footer_y_ = 0;
};

} // namespace varitask
