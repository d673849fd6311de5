#include "pdf/canvas.h"

#include "pdf/deflate.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace varitask::pdf {
namespace {

/// Appends a number with at most two decimals, as the content streams write every coordinate.
void put(std::string &out, double value) {
    long long v = std::llround(value * 100);
    if (v < 0) {
        out.push_back('-');
        v = -v;
    }
    char digits[24];
    int n = 0;
    long long whole = v / 100;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (n)
        out.push_back(digits[--n]);
    int cents = static_cast<int>(v % 100);
    if (cents) {
        out.push_back('.');
        out.push_back(static_cast<char>('0' + cents / 10));
        if (cents % 10)
            out.push_back(static_cast<char>('0' + cents % 10));
    }
}

void put(std::string &out, QPointF p) {
    put(out, p.x());
    out.push_back(' ');
    put(out, p.y());
    out.push_back(' ');
}

void put_hex(std::string &out, std::uint16_t glyph) {
    static const char hex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(hex[(glyph >> shift) & 0xf]);
}

void put_colour(std::string &out, const QColor &c, const char *op) {
    put(out, c.redF());
    out.push_back(' ');
    put(out, c.greenF());
    out.push_back(' ');
    put(out, c.blueF());
    out.push_back(' ');
    out += op;
    out.push_back('\n');
}

/// What a line of text drawn by its characters is made of, shaped once for every time it recurs.
struct ShapedRun {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions; // from the start of the line's base
};

/// The glyph runs of a layout from the first glyph's place on: the layout gives them in no fixed
/// order (one a font, from a hash), and the same text must make the same page.
QList<QGlyphRun> runs_in_order(const QTextLayout &layout) {
    QList<QGlyphRun> runs = layout.glyphRuns();
    auto first = [](const QGlyphRun &r) {
        return r.positions().isEmpty() ? QPointF() : r.positions().front();
    };
    std::stable_sort(runs.begin(), runs.end(), [&](const QGlyphRun &a, const QGlyphRun &b) {
        QPointF pa = first(a), pb = first(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return runs;
}

using ShapeKey = std::tuple<QString, QString, double, int, int, bool>;

} // namespace

class Canvas::Engine final : public QPaintEngine {
public:
    Engine(Canvas &canvas, FontSet &fonts)
        : QPaintEngine(PrimitiveTransform | PainterPaths | AlphaBlend | Antialiasing | ConstantOpacity),
          canvas_(canvas), fonts_(fonts) {
        start_page();
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return static_cast<Type>(User + 29); }

    void updateState(const QPaintEngineState &state) override {
        QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform)
            transform_ = state.transform();
        if (dirty & DirtyPen)
            pen_ = state.pen();
        if (dirty & DirtyBrush)
            brush_ = state.brush();
        bool clip_changed = false;
        if (dirty & DirtyClipEnabled) {
            clip_enabled_ = state.isClipEnabled();
            clip_changed = true;
        }
        if (dirty & (DirtyClipPath | DirtyClipRegion)) {
            QPainterPath path;
            if (dirty & DirtyClipPath)
                path = state.clipPath();
            else
                path.addRegion(state.clipRegion());
            path = transform_.map(path);
            Qt::ClipOperation op = state.clipOperation();
            if (op == Qt::NoClip)
                clip_.clear();
            else if (op == Qt::ReplaceClip)
                clip_ = {path};
            else
                clip_.push_back(path);
            clip_changed = true;
        }
        if (clip_changed)
            apply_clip();
    }

    void drawRects(const QRectF *rects, int count) override {
        if (!paints())
            return;
        bool straight = transform_.type() <= QTransform::TxScale;
        for (int i = 0; i < count; ++i) {
            if (straight) {
                QRectF r = transform_.mapRect(rects[i]).normalized();
                put(ops_, r.topLeft());
                put(ops_, r.width());
                ops_.push_back(' ');
                put(ops_, r.height());
                ops_ += " re\n";
            } else {
                QPainterPath p;
                p.addRect(rects[i]);
                path(transform_.map(p));
            }
        }
        paint(true, Qt::WindingFill);
    }

    void drawRects(const QRect *rects, int count) override {
        for (int i = 0; i < count; ++i) {
            QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawLines(const QLineF *lines, int count) override {
        if (pen_.style() == Qt::NoPen)
            return;
        for (int i = 0; i < count; ++i) {
            put(ops_, transform_.map(lines[i].p1()));
            ops_ += "m ";
            put(ops_, transform_.map(lines[i].p2()));
            ops_ += "l\n";
        }
        paint(false, Qt::WindingFill);
    }

    void drawLines(const QLine *lines, int count) override {
        for (int i = 0; i < count; ++i) {
            QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }

    void drawPath(const QPainterPath &p) override {
        if (!paints() || p.isEmpty())
            return;
        path(transform_.map(p));
        paint(true, p.fillRule());
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
        if (count < 2 || !paints())
            return;
        for (int i = 0; i < count; ++i) {
            put(ops_, transform_.map(points[i]));
            ops_ += i == 0 ? "m " : "l ";
        }
        if (mode == PolylineMode) {
            ops_.push_back('\n');
            paint(false, Qt::WindingFill);
            return;
        }
        ops_ += "h\n";
        paint(true, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    }

    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }

    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { failure_ = "an image"; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {
        failure_ = "an image";
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override {
        if (pending_) {
            // A glyph run of a layout, handed over whole by draw_runs: the painter's state is now
            // the engine's. The parts the painter may split it into are all in it.
            glyphs(pending_->run->rawFont(), pending_->run->glyphIndexes(), pending_->run->positions(),
                   pending_->at);
            pending_.reset();
            return;
        }
        if (in_run_)
            return;
        QString text = item.text();
        if (text.isEmpty())
            return;
        for (const ShapedRun &run : shaped(text, item.font()))
            glyphs(run.font, run.glyphs, run.positions, p);
    }

    void draw_runs(QPainter &painter, const QTextLayout &layout, QPointF at) {
        const QList<QGlyphRun> runs = runs_in_order(layout);
        for (const QGlyphRun &run : runs) {
            pending_ = Pending{&run, at};
            in_run_ = true;
            painter.drawGlyphRun(at, run); // the painter's state reaches the engine, and any underline
            in_run_ = false;
            if (pending_) // the painter drew nothing (an empty run, no pen)
                pending_.reset();
        }
    }

    Page take_page() {
        ops_ += "Q\n";
        Page page{deflated(ops_), std::move(glyphs_)};
        glyphs_.clear();
        start_page();
        return page;
    }

    const std::string &failure() const { return failure_; }

private:
    struct Pending {
        const QGlyphRun *run;
        QPointF at;
    };

    void start_page() {
        ops_.clear();
        // Device units from the top-left corner to the PDF's points from the bottom-left one; the
        // page is as high as its whole points, as its media box says (A4: 842).
        double scale = 72.0 / canvas_.resolution_;
        char factor[32]; // with a point whatever the regional settings, as every number of a page
        const auto written =
            std::to_chars(factor, factor + sizeof factor, scale, std::chars_format::fixed, 6);
        const std::string s = std::string(factor, written.ptr).substr(0, 8);
        ops_ += s + " 0 0 -" + s + " 0 ";
        put(ops_, std::round(canvas_.size_.height() * scale));
        ops_ += " cm\nq\n";
        forget_state();
        if (clip_enabled_ && !clip_.empty())
            emit_clip();
    }

    void forget_state() {
        fill_.reset();
        stroke_.reset();
        width_.reset();
        font_ = 0;
        line_style_ = -1;
    }

    void apply_clip() {
        ops_ += "Q q\n";
        forget_state();
        if (clip_enabled_ && !clip_.empty())
            emit_clip();
    }

    void emit_clip() {
        for (const QPainterPath &p : clip_) {
            path(p);
            ops_ += p.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }

    bool paints() const { return pen_.style() != Qt::NoPen || brush_.style() != Qt::NoBrush; }

    void path(const QPainterPath &p) {
        for (int i = 0, n = p.elementCount(); i < n; ++i) {
            const QPainterPath::Element &e = p.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                put(ops_, QPointF(e));
                ops_ += "m ";
                break;
            case QPainterPath::LineToElement:
                put(ops_, QPointF(e));
                ops_ += "l ";
                break;
            case QPainterPath::CurveToElement:
                put(ops_, QPointF(e));
                put(ops_, QPointF(p.elementAt(i + 1)));
                put(ops_, QPointF(p.elementAt(i + 2)));
                ops_ += "c ";
                i += 2;
                break;
            default:
                break;
            }
        }
        ops_.push_back('\n');
    }

    void set_fill(const QColor &c) {
        QRgb rgb = c.rgb();
        if (fill_ != rgb) {
            put_colour(ops_, c, "rg");
            fill_ = rgb;
        }
    }

    void set_stroke() {
        QColor c = pen_.color();
        if (stroke_ != c.rgb()) {
            put_colour(ops_, c, "RG");
            stroke_ = c.rgb();
        }
        double scale = std::sqrt(std::abs(transform_.determinant()));
        double w = pen_.isCosmetic() ? pen_.widthF() : pen_.widthF() * scale;
        if (width_ != w) {
            put(ops_, w);
            ops_ += " w\n";
            width_ = w;
        }
        int style = static_cast<int>(pen_.capStyle()) | static_cast<int>(pen_.joinStyle()) << 8;
        if (line_style_ != style) {
            int cap = pen_.capStyle() == Qt::FlatCap ? 0 : pen_.capStyle() == Qt::RoundCap ? 1 : 2;
            int join = pen_.joinStyle() == Qt::RoundJoin ? 1 : pen_.joinStyle() == Qt::BevelJoin ? 2 : 0;
            ops_ += std::to_string(cap) + " J " + std::to_string(join) + " j\n";
            line_style_ = style;
        }
        if (pen_.style() != Qt::SolidLine || dashed_) {
            dashed_ = pen_.style() != Qt::SolidLine;
            ops_ += "[";
            if (dashed_)
                for (double d : pen_.dashPattern()) {
                    put(ops_, d * std::max(w, 1.0));
                    ops_ += " ";
                }
            ops_ += "] 0 d\n";
        }
    }

    /// Ends the path just written: filled by the brush (if `fills`) and stroked by the pen.
    void paint(bool fills, Qt::FillRule rule) {
        bool fill = fills && brush_.style() != Qt::NoBrush && brush_.color().alpha() != 0;
        bool stroke = pen_.style() != Qt::NoPen && pen_.color().alpha() != 0;
        if (fill)
            set_fill(brush_.color());
        if (stroke)
            set_stroke();
        const bool odd = rule == Qt::OddEvenFill;
        ops_ += fill && stroke ? (odd ? "B*\n" : "B\n")
                : fill         ? (odd ? "f*\n" : "f\n")
                : stroke       ? "S\n"
                               : "n\n";
    }

    void glyphs(const QRawFont &raw, const QList<quint32> &ids, const QList<QPointF> &positions, QPointF at) {
        if (ids.isEmpty() || pen_.style() == Qt::NoPen)
            return;
        int number = font_number(raw);
        const TrueTypeFont &font = *fonts_in_use_[static_cast<std::size_t>(number)];
        std::set<std::uint16_t> &used = glyphs_[number];
        double size = raw.pixelSize();
        if (size <= 0)
            return;
        set_fill(pen_.color());
        ops_ += "BT\n";
        if (font_ != number) {
            ops_ += '/' + names_[static_cast<std::size_t>(number)] + " 1 Tf\n";
            font_ = number;
        }
        const double a = size * transform_.m11(), b = size * transform_.m12(), c = -size * transform_.m21(),
                     d = -size * transform_.m22();
        qsizetype i = 0, n = std::min(ids.size(), positions.size());
        while (i < n) {
            QPointF start = at + positions[i];
            for (double v : {a, b, c, d}) {
                put(ops_, v);
                ops_.push_back(' ');
            }
            put(ops_, transform_.map(start));
            ops_ += "Tm [<";
            double x = start.x();
            qsizetype j = i;
            for (; j < n && positions[j].y() == positions[i].y(); ++j) {
                auto glyph = static_cast<std::uint16_t>(ids[j]);
                double off = at.x() + positions[j].x() - x;
                if (j > i && std::abs(off) > size * 0.00005) {
                    double adjust = std::round(-off / size * 100000) / 100; // thousandths of the size
                    ops_ += '>';
                    put(ops_, adjust);
                    ops_ += '<';
                    x -= adjust / 1000 * size;
                }
                put_hex(ops_, glyph);
                used.insert(glyph);
                x += font.advance(glyph) / 1000 * size;
            }
            ops_ += ">] TJ\n";
            i = j;
        }
        ops_ += "ET\n";
    }

    int font_number(const QRawFont &raw) {
        for (const auto &[known, number] : raw_fonts_)
            if (known == raw)
                return number;
        int number = fonts_.number_of(raw);
        if (fonts_in_use_.size() <= static_cast<std::size_t>(number)) {
            fonts_in_use_.resize(static_cast<std::size_t>(number) + 1);
            names_.resize(static_cast<std::size_t>(number) + 1);
        }
        if (!fonts_in_use_[static_cast<std::size_t>(number)]) {
            fonts_in_use_[static_cast<std::size_t>(number)] = fonts_.font(number);
            names_[static_cast<std::size_t>(number)] = fonts_.resource_name(number);
        }
        raw_fonts_.emplace_back(raw, number);
        return number;
    }

    const std::vector<ShapedRun> &shaped(const QString &text, const QFont &font) {
        ShapeKey key{text,
                     font.family(),
                     font.pixelSize() > 0 ? -font.pixelSize() : font.pointSizeF(),
                     font.weight(),
                     static_cast<int>(font.style()),
                     font.underline()};
        auto found = shapes_.find(key);
        if (found != shapes_.end())
            return found->second;
        if (shapes_.size() >= 4096)
            shapes_.clear();
        QTextLayout layout(text, font, &canvas_);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setNumColumns(static_cast<int>(text.size()) + 1);
        layout.endLayout();
        std::vector<ShapedRun> runs;
        for (const QGlyphRun &run : runs_in_order(layout)) {
            ShapedRun r{run.rawFont(), run.glyphIndexes(), run.positions()};
            for (QPointF &p : r.positions)
                p.ry() -= line.ascent();
            runs.push_back(std::move(r));
        }
        return shapes_.emplace(std::move(key), std::move(runs)).first->second;
    }

    Canvas &canvas_;
    FontSet &fonts_;
    std::string ops_;
    std::map<int, std::set<std::uint16_t>> glyphs_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    bool clip_enabled_ = false;
    std::vector<QPainterPath> clip_; // in device units
    std::optional<QRgb> fill_, stroke_;
    std::optional<double> width_;
    int font_ = 0, line_style_ = -1;
    bool dashed_ = false;
    std::optional<Pending> pending_;
    bool in_run_ = false;
    std::vector<std::pair<QRawFont, int>> raw_fonts_;
    std::vector<std::shared_ptr<const TrueTypeFont>> fonts_in_use_;
    std::vector<std::string> names_;
    std::map<ShapeKey, std::vector<ShapedRun>> shapes_;
    std::string failure_;
};

Canvas::Canvas(FontSet &fonts, QSize page_units, int resolution)
    : size_(page_units), resolution_(resolution) {
    engine_ = std::make_unique<Engine>(*this, fonts);
}

Canvas::~Canvas() = default;

QPaintEngine *Canvas::paintEngine() const {
    return engine_.get();
}

Page Canvas::take_page() {
    return engine_->take_page();
}

void Canvas::draw_runs(QPainter &painter, const QTextLayout &layout, QPointF at) {
    engine_->draw_runs(painter, layout, at);
}

const std::string &Canvas::failure() const {
    return engine_->failure();
}

int Canvas::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        return static_cast<int>(std::lround(size_.width() * 25.4 / resolution_));
    case PdmHeightMM:
        return static_cast<int>(std::lround(size_.height() * 25.4 / resolution_));
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return resolution_;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

void draw_layout(QPainter &painter, const QTextLayout &layout, QPointF at) {
    auto *canvas = dynamic_cast<Canvas *>(painter.device());
    // Glyph runs stand on the line's base and carry no underline where it belongs (the painter
    // puts a run's underline at the line's start: "≥" printed as ">" with a stroke elsewhere):
    // raised, lowered and underlined parts are drawn by the layout itself, a part at a time.
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    bool plain =
        !layout.font().underline() &&
        std::all_of(formats.begin(), formats.end(), [](const QTextLayout::FormatRange &r) {
            return r.format.verticalAlignment() == QTextCharFormat::AlignNormal && !r.format.fontUnderline();
        });
    if (canvas && plain)
        canvas->draw_runs(painter, layout, at);
    else
        layout.draw(&painter, at);
}

} // namespace varitask::pdf
