#pragma once

#include "variants/variant.h"

#include <QFont>
#include <QPointF>

#include <memory>
#include <string>

class QPainter;
class QPaintDevice;

namespace varitask {

/// One cell of a document laid out for a page from its content, as a browser shows the variant
/// document's cell: blanks collapsed, lines broken at word boundaries, the look of each run, its
/// formulas drawn as vectors from the variant's recorded drawings (at their screen size on paper,
/// smaller where the cell is narrower; centred on the line or standing on its base), tables cell
/// beside cell. Nothing is loaded from outside: a picture the variant does not hold shows nothing.
class RichCell {
public:
    /// The texts without formulas laid out so far on one device, to be drawn again wherever they
    /// recur (the same question in every variant, the numbers of the key): most texts of a series.
    class Cache;
    /// What the layout left: every line and formula in its place.
    struct Laid;

    RichCell(const Content &content, const Variant &v, QPaintDevice &device, double width, const QFont &font,
             Qt::Alignment align, Cache *cache = nullptr);
    ~RichCell();
    RichCell(const RichCell &) = delete;
    RichCell &operator=(const RichCell &) = delete;

    /// The height of the laid-out text in device units.
    double height() const;

    /// Draws the text with its top-left corner at `at`.
    void draw(QPainter &painter, QPointF at) const;

private:
    std::shared_ptr<const Laid> laid_;
};

class RichCell::Cache {
public:
    Cache();
    ~Cache();
    Cache(const Cache &) = delete;
    Cache &operator=(const Cache &) = delete;

private:
    friend class RichCell;
    struct Entries;
    std::unique_ptr<Entries> entries_;
};

} // namespace varitask
