#include "exports/rich_cell.h"

#include "core/cp1251.h"
#include "exports/fonts.h"
#include "exports/painter_canvas.h"
#include "pdf/canvas.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace varitask {

struct RichCell::Laid {
    struct Text {
        std::shared_ptr<const QTextLayout> layout;
        QPointF at;
    };
    struct Formula {
        const PictureFile *picture = nullptr;
        QPointF at;
        double scale = 0; // device units per twip
    };
    struct Box {
        QRectF rect;
        double pen = 0;
    };
    std::vector<Text> texts;
    std::vector<Formula> formulas;
    std::vector<Box> boxes;
    double height = 0;
    double natural = 0; // the width of the widest line

    /// Everything of `other`, moved by `offset`.
    void add(const Laid &other, QPointF offset) {
        for (const Text &t : other.texts)
            texts.push_back({t.layout, t.at + offset});
        for (const Formula &f : other.formulas)
            formulas.push_back({f.picture, f.at + offset, f.scale});
        for (const Box &b : other.boxes)
            boxes.push_back({b.rect.translated(offset), b.pen});
    }
};

/// A line of text between line breaks, laid out (and wrapped) on its own.
struct LaidLine {
    std::shared_ptr<const QTextLayout> layout;
    double height = 0, natural = 0;
};

struct RichCell::Cache::Entries {
    std::map<std::tuple<std::string, FontKey, double, int>, std::shared_ptr<const Laid>> laid;
    std::map<std::tuple<QString, std::string, FontKey, double, int>, LaidLine> lines;
};

RichCell::Cache::Cache() : entries_(std::make_unique<Entries>()) {}
RichCell::Cache::~Cache() = default;

namespace {

using Laid = RichCell::Laid;

constexpr double twips_per_inch = 1440;
constexpr double screen_dpi = 96;
constexpr double unbounded = 1e6; // wider than any page, and within the text layout's reach

// As the variant documents' tables are shown: cells 2 screen pixels apart.
constexpr double table_spacing_px = 2;

/// windows-1251 as Qt text, byte by byte.
QString qt_text(std::string_view cp1251) {
    static const std::array<QChar, 256> chars = [] {
        std::array<QChar, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[b] = QString::fromStdString(to_utf8(std::string(1, static_cast<char>(b)))).at(0);
        return table;
    }();
    QString text;
    text.reserve(static_cast<qsizetype>(cp1251.size()));
    for (char c : cp1251)
        text += chars[static_cast<unsigned char>(c)];
    return text;
}

/// The point size of an HTML font size 1..7 in a text of `points`: 3 is the text's own size.
double html_size_points(int size, double points) {
    static const double scale[7] = {0.7, 0.8, 1.0, 1.2, 1.5, 2, 2.4};
    return scale[std::clamp(size, 1, 7) - 1] * points;
}

/// The look of a run as a character format; nothing set where it has the cell's own look.
QTextCharFormat char_format(const Run &run, double points) {
    QTextCharFormat f;
    if (run.bold)
        f.setFontWeight(QFont::Bold);
    if (run.italic)
        f.setFontItalic(true);
    if (run.underline)
        f.setFontUnderline(true);
    if (run.script != Run::Script::normal)
        f.setVerticalAlignment(run.script == Run::Script::superscript ? QTextCharFormat::AlignSuperScript
                                                                      : QTextCharFormat::AlignSubScript);
    if (run.size > 0)
        f.setFontPointSize(html_size_points(run.size, points));
    return f;
}

bool has_formula(const Content &content) {
    for (const Run &run : content) {
        if (run.kind == Run::Kind::formula)
            return true;
        if (run.kind == Run::Kind::table)
            for (const auto &row : run.rows)
                for (const Content &cell : row)
                    if (has_formula(cell))
                        return true;
    }
    return false;
}

/// A content written out whole, to tell contents apart in the cache.
void key_of(const Content &content, std::string &key) {
    for (const Run &run : content) {
        key += static_cast<char>('0' + static_cast<int>(run.kind));
        key += static_cast<char>('a' + (run.bold ? 1 : 0) + (run.italic ? 2 : 0) + (run.underline ? 4 : 0) +
                                 8 * static_cast<int>(run.script));
        key += static_cast<char>('0' + run.size);
        key += std::to_string(run.kind == Run::Kind::symbol ? static_cast<std::size_t>(run.code)
                                                            : run.text.size());
        key += ':';
        key += run.text;
        if (run.kind == Run::Kind::table) {
            key += run.centred ? 'c' : 'l';
            key += std::to_string(run.border);
            for (const auto &row : run.rows) {
                key += '[';
                for (const Content &cell : row) {
                    key += '{';
                    key_of(cell, key);
                    key += '}';
                }
                key += ']';
            }
        }
    }
}

/// A paragraph's characters as the layout takes them: blanks and line ends collapsed to one blank
/// as a browser does, none at the start of a line, a line break as a line separator and each
/// formula as an object character.
struct Flow {
    double points = 12; // the cell's font size
    QString text;
    QList<QTextLayout::FormatRange> formats;
    std::vector<std::pair<int, const Run *>> formulas; // position in the text, run
    QTextCharFormat current;
    int run_start = 0;
    bool line_start = true;

    void look(const QTextCharFormat &format) {
        if (format == current)
            return;
        close();
        current = format;
    }

    void close() {
        int end = static_cast<int>(text.size());
        if (end > run_start && !current.properties().isEmpty())
            formats.push_back({run_start, end - run_start, current});
        run_start = end;
    }

    void characters(std::string_view cp1251) {
        QString chars = qt_text(cp1251);
        for (std::size_t i = 0; i < cp1251.size(); ++i) {
            char c = cp1251[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
                if (!line_start && !text.endsWith(u' '))
                    text += u' ';
            } else {
                text += chars[static_cast<qsizetype>(i)];
                line_start = false;
            }
        }
    }

    void add(const Run &run) {
        switch (run.kind) {
        case Run::Kind::text:
            look(char_format(run, points));
            characters(run.text);
            break;
        case Run::Kind::symbol:
            look(char_format(run, points));
            text += QString::fromUcs4(&run.code, 1);
            line_start = false;
            break;
        case Run::Kind::line_break:
            text += QChar::LineSeparator;
            line_start = true;
            break;
        case Run::Kind::formula:
            look(char_format(run, points));
            formulas.emplace_back(static_cast<int>(text.size()), &run);
            text += QChar::ObjectReplacementCharacter;
            line_start = false;
            break;
        case Run::Kind::table:
            break;
        }
    }

    /// The formats that fall in text[from, to), from 0.
    QList<QTextLayout::FormatRange> formats_in(int from, int to) const {
        QList<QTextLayout::FormatRange> part;
        for (const QTextLayout::FormatRange &r : formats) {
            int a = std::max(r.start, from), b = std::min(r.start + r.length, to);
            if (a < b)
                part.push_back({a - from, b - a, r.format});
        }
        return part;
    }
};

class Layout {
public:
    using Lines = std::map<std::tuple<QString, std::string, FontKey, double, int>, LaidLine>;

    Layout(const Variant &v, QPaintDevice &device, const QFont &font, Lines *lines)
        : v_(v), device_(device), font_(device_font(font, device)), font_key_(font_key(font)), lines_(lines),
          px_(device.logicalDpiY() / screen_dpi) {}

    Laid lay_out(const Content &content, double width, Qt::Alignment align) {
        Laid laid;
        double y = 0;
        // A table is a block of its own between the paragraphs before and after it. The line break
        // right after it ends the table's line: the paragraph after starts below the table.
        auto from = content.begin();
        bool after_table = false;
        for (auto at = content.begin();; ++at) {
            if (at != content.end() && at->kind != Run::Kind::table)
                continue;
            if (after_table && from != at && from->kind == Run::Kind::line_break)
                paragraph(from + 1, at, width, align, laid, y);
            else if (from != at || (!after_table && at == content.end()))
                paragraph(from, at, width, align, laid, y); // an empty text still has its one line
            if (at == content.end())
                break;
            table(*at, width, laid, y);
            from = at + 1;
            after_table = true;
        }
        laid.height = y;
        return laid;
    }

private:
    void paragraph(Content::const_iterator begin, Content::const_iterator end, double width,
                   Qt::Alignment align, Laid &laid, double &y) {
        Flow flow;
        flow.points = font_.pointSizeF();
        for (auto r = begin; r != end; ++r)
            flow.add(*r);
        flow.close();
        if (flow.formulas.empty())
            plain(flow, width, align, laid, y);
        else
            mixed(flow, width, align, laid, y);
    }

    /// A paragraph of text alone, laid out by the text layout at once.
    void plain(const Flow &flow, double width, Qt::Alignment align, Laid &laid, double &y) {
        // Line by line: the lines of a text recur far more often than the text (an option of an
        // option list, the first line of a question), and each is laid out once.
        const int n = static_cast<int>(flow.text.size());
        for (int from = 0;;) {
            int to = static_cast<int>(flow.text.indexOf(QChar::LineSeparator, from));
            if (to < 0)
                to = n;
            const LaidLine &line = text_line(flow, from, to, width, align);
            laid.texts.push_back({line.layout, QPointF(0, y)});
            y += line.height;
            laid.natural = std::max(laid.natural, line.natural);
            if (to == n)
                break;
            from = to + 1;
        }
    }

    /// A line text[from, to) of the flow laid out to `width`, or as it was laid out before.
    LaidLine text_line(const Flow &flow, int from, int to, double width, Qt::Alignment align) {
        // With its line break, which keeps the blanks before it in the line's width.
        int end = std::min(to + 1, static_cast<int>(flow.text.size()));
        QString text = flow.text.mid(from, end - from);
        QList<QTextLayout::FormatRange> formats = in_context(flow, from, end);
        std::tuple<QString, std::string, FontKey, double, int> key;
        if (lines_) {
            key = std::make_tuple(text, formats_key(formats), font_key_, width, static_cast<int>(align));
            auto found = lines_->find(key);
            if (found != lines_->end())
                return found->second;
        }
        auto layout = std::make_shared<QTextLayout>(text, font_, &device_);
        layout->setFormats(formats);
        layout->setCacheEnabled(true); // shaped once, for the layout and the drawing
        QTextOption option(align);
        option.setWrapMode(QTextOption::WordWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        LaidLine laid;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true); // lines as far apart as in the variant document's view
            line.setLineWidth(width);
            line.setPosition(QPointF(0, laid.height));
            laid.height += line.height();
            laid.natural = std::max(laid.natural, line.naturalTextWidth());
            if (line.textStart() + line.textLength() >= static_cast<int>(text.size()))
                break; // the line after the line break is the next one's
        }
        layout->endLayout();
        laid.layout = layout;
        if (lines_) {
            if (lines_->size() >= 4096)
                lines_->clear();
            lines_->emplace(std::move(key), laid);
        }
        return laid;
    }

    /// The looks of a line's characters, written out to tell lines apart.
    static std::string formats_key(const QList<QTextLayout::FormatRange> &formats) {
        std::string key;
        for (const QTextLayout::FormatRange &r : formats) {
            const QTextCharFormat &f = r.format;
            key += std::to_string(r.start) + "+" + std::to_string(r.length) + ":" +
                   std::to_string(f.fontWeight()) + (f.fontItalic() ? "i" : "") +
                   (f.fontUnderline() ? "u" : "") + std::to_string(static_cast<int>(f.verticalAlignment())) +
                   "/" + std::to_string(f.fontPointSize()) +
                   (f.hasProperty(QTextFormat::UserProperty) ? "m" : "") + ";";
        }
        return key;
    }

    /// A part of a line: text, or a formula.
    struct Piece {
        std::shared_ptr<QTextLayout> text;
        const Run *formula = nullptr;
        const PictureFile *picture = nullptr;
        double width = 0, ascent = 0, descent = 0, leading = 0, scale = 0;
    };

    /// A formula's size in device units and the share of it above the line's base.
    Piece formula_piece(const Run &run, double width) const {
        Piece p;
        p.formula = &run;
        if (run.picture < 0 || static_cast<std::size_t>(run.picture) >= v_.pictures.size())
            return p;
        p.picture = &v_.pictures[run.picture];
        QSizeF twips = picture_twips(*p.picture);
        double per_twip = device_.logicalDpiY() / twips_per_inch;
        double natural = twips.width() * per_twip;
        double room = width - 1;
        p.scale = natural > room && room > 0 ? per_twip * room / natural : per_twip;
        p.width = twips.width() * p.scale;
        double h = twips.height() * p.scale;
        if (run.middle) {
            // Its middle half the height of a small letter above the line's base (of the run's font at
            // screen size, as the variant document's view measures it).
            double half_x = screen_x_height(char_format(run, font_.pointSizeF()).font()) / 2.0;
            p.ascent = (h + half_x) / 2;
            p.descent = (h - half_x) / 2;
        } else {
            p.ascent = h;
        }
        return p;
    }

    /// The formats of text[from, to) shaped as in the whole paragraph. There, blanks and signs
    /// at its start belong to the script of the letters before them (a line of Cyrillic before
    /// "   A."), so they are shaped apart from the letters after them (no kerning between a blank
    /// and "A"): here they are kept apart by a format of their own.
    QList<QTextLayout::FormatRange> in_context(const Flow &flow, int from, int to) const {
        QList<QTextLayout::FormatRange> formats = flow.formats_in(from, to);
        auto script_at = [&](int i) {
            QChar::Script script = flow.text[i].script();
            return script == QChar::Script_Common || script == QChar::Script_Inherited ? QChar::Script_Unknown
                                                                                       : script;
        };
        QChar::Script before = QChar::Script_Unknown, after = QChar::Script_Unknown;
        for (int i = from - 1; i >= 0 && before == QChar::Script_Unknown; --i)
            before = script_at(i);
        int common = 0;
        while (from + common < to && (after = script_at(from + common)) == QChar::Script_Unknown)
            ++common;
        if (common == 0 || before == QChar::Script_Unknown || after == QChar::Script_Unknown ||
            before == after)
            return formats;
        QList<QTextLayout::FormatRange> split;
        int covered = 0; // formats of the leading part take the mark; the rest of it gets one alone
        auto marked = [](QTextCharFormat f) {
            f.setProperty(QTextFormat::UserProperty, true);
            return f;
        };
        for (const QTextLayout::FormatRange &r : formats) {
            int end = r.start + r.length;
            if (r.start >= common) {
                split.push_back(r);
                continue;
            }
            if (r.start > covered)
                split.push_back({covered, r.start - covered, marked(QTextCharFormat())});
            split.push_back({r.start, std::min(end, common) - r.start, marked(r.format)});
            if (end > common)
                split.push_back({common, end - common, r.format});
            covered = std::min(end, common);
        }
        if (covered < common)
            split.push_back({covered, common - covered, marked(QTextCharFormat())});
        std::sort(split.begin(), split.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        return split;
    }

    /// Text of the flow as one line, no wider than it is.
    Piece text_piece(const Flow &flow, int from, int to, bool last) const {
        Piece p;
        p.text = std::make_shared<QTextLayout>(flow.text.mid(from, to - from), font_, &device_);
        p.text->setFormats(in_context(flow, from, to));
        p.text->setCacheEnabled(true);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::NoWrap);
        p.text->setTextOption(option);
        p.text->beginLayout();
        QTextLine line = p.text->createLine();
        line.setLineWidth(unbounded);
        p.text->endLayout();
        p.width = last ? line.naturalTextWidth() : line.horizontalAdvance();
        p.ascent = line.ascent();
        p.descent = line.descent();
        p.leading = std::max(0.0, line.leading());
        return p;
    }

    /// A paragraph with formulas: broken into lines where the text layout would break it, each
    /// line of text parts and formulas standing on one base.
    void mixed(const Flow &flow, double width, Qt::Alignment align, Laid &laid, double &y) {
        const QString &text = flow.text;
        const int n = static_cast<int>(text.size());
        std::map<int, Piece> formulas;
        for (const auto &[at, run] : flow.formulas)
            formulas.emplace(at, formula_piece(*run, width));

        // The text measured once, every position on one line per line break.
        QTextLayout measure(text, font_, &device_);
        measure.setFormats(flow.formats);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::NoWrap);
        measure.setTextOption(option);
        measure.beginLayout();
        for (QTextLine line = measure.createLine(); line.isValid(); line = measure.createLine())
            line.setLineWidth(unbounded);
        measure.endLayout();
        auto x_at = [&](int i) {
            QTextLine line = measure.lineForTextPosition(std::min(i, n));
            double x = line.isValid() ? line.cursorToX(i) : 0;
            for (const auto &[at, piece] : formulas)
                if (at < i && (!line.isValid() || at >= line.textStart()))
                    x += piece.width;
            return x;
        };
        auto is_blank = [&](int i) { return text[i] == u' '; };

        // Lines: [start, end) of the text. Each line break ends one; between them each line is
        // filled with the units between the text's break opportunities that fit, and a unit wider
        // than the line stands on a line of its own.
        std::vector<std::pair<int, int>> lines;
        for (int from = 0;;) {
            int to = static_cast<int>(text.indexOf(QChar::LineSeparator, from));
            if (to < 0)
                to = n;
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.mid(from, to - from));
            int start = from, unit_start = from;
            for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
                int end = from + static_cast<int>(at), last = end;
                while (last > unit_start && is_blank(last - 1))
                    --last;
                if (unit_start > start && x_at(last) - x_at(start) > width) {
                    lines.emplace_back(start, unit_start);
                    start = unit_start;
                }
                unit_start = end;
            }
            lines.emplace_back(start, to);
            if (to == n)
                break;
            from = to +
                   1; // as in the text layout, a text that ends with a line break has an empty line after it
        }

        for (const auto &[from, to] : lines) {
            int end = to;
            while (end > from && is_blank(end - 1))
                --end;
            std::vector<Piece> pieces;
            int at = from;
            while (at < end) {
                auto formula = formulas.find(at);
                if (formula != formulas.end()) {
                    pieces.push_back(formula->second);
                    ++at;
                    continue;
                }
                int next = at;
                while (next < end && formulas.find(next) == formulas.end())
                    ++next;
                pieces.push_back(text_piece(flow, at, next, next == end));
                at = next;
            }
            line_of(pieces, width, align, laid, y);
        }
    }

    /// One line of text parts and formulas on one base, its height in whole device units.
    void line_of(const std::vector<Piece> &pieces, double width, Qt::Alignment align, Laid &laid, double &y) {
        double ascent = 0, descent = 0, leading = 0, total = 0;
        bool formula = false;
        for (const Piece &p : pieces) {
            ascent = std::max(ascent, p.ascent);
            descent = std::max(descent, p.descent);
            leading = std::max(leading, p.leading);
            total += p.width;
            formula = formula || p.formula;
        }
        if (pieces.empty()) {
            // An empty line has the height of the font's line.
            QFontMetricsF metrics(font_, &device_);
            ascent = metrics.ascent();
            descent = metrics.descent();
            leading = std::max(0.0, metrics.leading());
        }
        if (formula)
            leading = 0; // a line with a picture is as tall as what stands on it
        double x = align & Qt::AlignHCenter ? (width - total) / 2
                   : align & Qt::AlignRight ? width - total
                                            : 0;
        x = std::max(0.0, x);
        double base = y + ascent; // the leading goes under the line, as in the text layout
        for (const Piece &p : pieces) {
            if (p.text)
                laid.texts.push_back({p.text, QPointF(x, base - p.ascent)}); // its base at its ascent
            else if (p.picture)
                laid.formulas.push_back({p.picture, QPointF(x, base - p.ascent), p.scale});
            x += p.width;
        }
        laid.natural = std::max(laid.natural, total);
        y += std::round(leading + ascent + descent);
    }

    /// A table: its cells side by side in columns as wide as their widest line, each cell's text
    /// from its left and in the middle of its row, rows as tall as their tallest cell, cells two
    /// screen pixels apart; centred when it says so.
    void table(const Run &run, double width, Laid &laid, double &y) {
        double spacing = table_spacing_px * px_, border = run.border * px_;
        double pad = run.border > 0 ? px_ : 0; // a bordered cell keeps its text off the border
        std::size_t columns = 0;
        for (const auto &row : run.rows)
            columns = std::max(columns, row.size());
        if (columns == 0)
            return;
        double frame =
            2 * border + spacing * static_cast<double>(columns + 1) + 2 * pad * static_cast<double>(columns);
        std::vector<double> widths(columns, 0);
        for (const auto &row : run.rows)
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], std::ceil(lay_out(row[c], unbounded, Qt::AlignLeft).natural));
        double room = std::max(1.0, width - frame), wanted = 0;
        for (double w : widths)
            wanted += w;
        if (wanted > room)
            for (double &w : widths)
                w *= room / wanted; // too wide: every column gives up its share, and its text wraps
        double total = frame;
        for (double w : widths)
            total += w;
        double left = run.centred ? std::max(0.0, (width - total) / 2) : 0;
        double top = y + border + spacing;
        for (const auto &row : run.rows) {
            std::vector<Laid> cells;
            double tallest = 0;
            for (std::size_t c = 0; c < row.size(); ++c) {
                cells.push_back(lay_out(row[c], std::max(1.0, widths[c]), Qt::AlignLeft));
                tallest = std::max(tallest, cells.back().height);
            }
            double x = left + border + spacing;
            for (std::size_t c = 0; c < columns; ++c) {
                if (c < cells.size()) {
                    laid.add(cells[c], QPointF(x + pad, top + pad + (tallest - cells[c].height) / 2));
                    if (run.border > 0)
                        laid.boxes.push_back({QRectF(x, top, widths[c] + 2 * pad, tallest + 2 * pad), px_});
                }
                x += widths[c] + 2 * pad + spacing;
            }
            top += tallest + 2 * pad + spacing;
        }
        if (run.border > 0)
            laid.boxes.push_back(
                {QRectF(left + border / 2, y + border / 2, total - border, top - y), border});
        laid.natural = std::max(laid.natural, total);
        y = top + border;
    }

    const Variant &v_;
    QPaintDevice &device_;
    QFont font_;
    FontKey font_key_;
    Lines *lines_; // the lines laid out before on this device, if they are kept
    double px_;    // device units per screen pixel
};

} // namespace

RichCell::RichCell(const Content &content, const Variant &v, QPaintDevice &device, double width,
                   const QFont &font, Qt::Alignment align, Cache *cache) {
    // A text that holds a formula holds a picture of its variant: only the others recur.
    bool cached = cache && !has_formula(content);
    std::tuple<std::string, FontKey, double, int> key;
    if (cached) {
        key_of(content, std::get<0>(key));
        std::get<1>(key) = font_key(font);
        std::get<2>(key) = width;
        std::get<3>(key) = static_cast<int>(align);
        auto found = cache->entries_->laid.find(key);
        if (found != cache->entries_->laid.end()) {
            laid_ = found->second;
            return;
        }
    }
    laid_ = std::make_shared<const Laid>(
        Layout(v, device, font, cache ? &cache->entries_->lines : nullptr).lay_out(content, width, align));
    // A text that holds a number of its variant is rarely met again: the cache keeps a bound.
    if (cached) {
        if (cache->entries_->laid.size() >= 2048)
            cache->entries_->laid.clear();
        cache->entries_->laid.emplace(std::move(key), laid_);
    }
}

RichCell::~RichCell() = default;

double RichCell::height() const {
    return laid_->height;
}

void RichCell::draw(QPainter &painter, QPointF at) const {
    painter.setPen(Qt::black);
    for (const Laid::Text &t : laid_->texts)
        pdf::draw_layout(painter, *t.layout, at + t.at);
    for (const Laid::Formula &f : laid_->formulas) {
        painter.save();
        draw_picture(painter, *f.picture, at + f.at, f.scale);
        painter.restore();
    }
    if (!laid_->boxes.empty()) {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        for (const Laid::Box &b : laid_->boxes) {
            painter.setPen(QPen(Qt::black, b.pen));
            painter.drawRect(b.rect);
        }
        painter.restore();
    }
}

} // namespace varitask
