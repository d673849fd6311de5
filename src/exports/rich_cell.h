#pragma once

#include "variants/variant.h"

#include <QFont>
#include <QPointF>
#include <QTextDocument>

#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace varitask {

class PictureObjects;

/// One cell of a document text laid out for a page: the windows-1251 HTML as the variant holds it,
/// its picture tags drawn as vector formulas from the variant's recorded drawings (at their
/// screen size on paper, smaller where the cell is narrower). Nothing is loaded from outside: a
/// picture the variant does not hold shows nothing. A text whose markup only changes the look of
/// characters (bold, superscript, a line break ...) is laid out directly, as a browser shows it,
/// without the HTML reader.
class RichCell {
public:
    /// The simple texts laid out so far on one device, to be drawn again wherever they recur
    /// (the same question in every variant, the numbers of the key): most texts of a series.
    class Cache;

    RichCell(const std::string &html, const Variant &v, QPaintDevice &device, double width, const QFont &font,
             Qt::Alignment align, Cache *cache = nullptr);
    ~RichCell();
    RichCell(const RichCell &) = delete;
    RichCell &operator=(const RichCell &) = delete;

    /// The height of the laid-out text in device units.
    double height() const;

    /// Draws the text with its top-left corner at `at`.
    void draw(QPainter &painter, QPointF at) const;

private:
    class Document;
    std::unique_ptr<Document> document_;
    std::unique_ptr<PictureObjects> objects_;
    std::shared_ptr<const QTextLayout> plain_; // the text, when its markup is that simple
    double plain_height_ = 0;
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
