#pragma once

#include "exports/rich_cell.h"
#include "variants/variant.h"

#include <QFont>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace varitask {

/// Where the PDF's text stands on an A4 page, in device units.
struct PageGeometry {
    double resolution = 1200; ///< device units to the inch
    double left = 0;          ///< the printed area's left edge
    double width = 0;         ///< and its width

    double mm(double millimetres) const { return millimetres / 25.4 * resolution; }
    double px(double pixels) const { return pixels * resolution / 96.0; } ///< screen pixels
};

/// A row of cells side by side, as tall as its tallest cell, drawn with its borders.
class Row {
public:
    Row(const PageGeometry &page, QPaintDevice &device, RichCell::Cache *cache)
        : page_(page), device_(device), cache_(cache) {}

    void add(const Content &content, const Variant &v, double x, double width, const QFont &font,
             Qt::Alignment align, Qt::Alignment valign);

    double height() const { return height_; }

    /// Draws the row from y, scaled down to `fit` when it is taller.
    void draw(QPainter &painter, double y, double fit = 0) const;

private:
    struct Cell {
        std::unique_ptr<RichCell> text;
        double x = 0, width = 0;
        Qt::Alignment valign = Qt::AlignVCenter;
    };
    PageGeometry page_;
    QPaintDevice &device_;
    RichCell::Cache *cache_;
    std::vector<Cell> cells_;
    double height_ = 0;
};

/// The row of every written task of a variant for the pupils' copies, laid out on `device` (of
/// the page's resolution).
std::vector<std::unique_ptr<Row>> task_rows(const Variant &v, const PageGeometry &page, QPaintDevice &device,
                                            RichCell::Cache &cache);

/// The key of a variant as a table: task, key letters and the answer as the pupil sees it.
struct KeyTable {
    std::unique_ptr<Row> header;
    std::vector<std::unique_ptr<Row>> rows; ///< one per task
};

KeyTable key_table(const Variant &v, const PageGeometry &page, QPaintDevice &device, RichCell::Cache &cache);

/// A phrase of the documents' wording as they show it, with its texts (windows-1251) put in; UTF-8.
std::string phrase(const char *utf8, const std::string &first = "", const std::string &second = "");

} // namespace varitask
