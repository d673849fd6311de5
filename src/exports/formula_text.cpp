#include "exports/plain_text.h"

#include <algorithm>
#include <cmath>

namespace varitask {
namespace {

/// A text the layout printed, with the top-left corner of its line box.
struct Piece {
    double x = 0, y = 0;
    std::string text;
    bool rooted = false;
};

/// A horizontal stroke: a fraction bar, or the bar over a root's radicand.
struct Bar {
    double x1 = 0, x2 = 0, y = 0;
    double reach = 0;    ///< a root's: how far down its long stroke goes
    bool rooted = false; ///< a fraction's: under a root that covers it whole
};

bool near(double a, double b) {
    return std::abs(a - b) < 1;
}

/// Pieces in reading order.
void sort_by_x(std::vector<const Piece *> &pieces) {
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece *a, const Piece *b) { return a->x < b->x; });
}

/// True when a part of a fraction needs brackets to be read alone: an operator after its start
/// outside the brackets it has.
bool needs_brackets(const std::string &part) {
    int depth = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        char c = part[i];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && i > 0 && (c == '+' || c == '-' || c == '*' || c == '/' || c == ' '))
            return true;
    }
    return false;
}

std::string joined(std::vector<const Piece *> pieces) {
    sort_by_x(pieces);
    std::string out;
    for (const Piece *p : pieces)
        out += p->rooted ? "sqrt(" + p->text + ")" : p->text;
    return out;
}

std::string bracketed(const std::string &part) {
    return needs_brackets(part) ? "(" + part + ")" : part;
}

} // namespace

std::string formula_text(const PictureFile &picture) {
    std::vector<Piece> pieces;
    std::vector<DrawOp> slants;
    std::vector<Bar> horizontals;
    double x = 0, y = 0;
    bool underline = false;
    for (const DrawOp &op : picture.drawing.ops) {
        switch (op.kind) {
        case DrawOp::Kind::point:
            x = op.x1, y = op.y1;
            break;
        case DrawOp::Kind::underline:
            underline = op.on;
            break;
        case DrawOp::Kind::print: {
            std::string text = op.text;
            text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
            // An underlined "<" or ">" is the sign with "or equal".
            if (underline && (text == "<" || text == ">"))
                text += "=";
            if (!text.empty())
                pieces.push_back({x, y, text});
            break;
        }
        case DrawOp::Kind::line:
            if (near(op.y1, op.y2))
                horizontals.push_back({std::min(op.x1, op.x2), std::max(op.x1, op.x2), op.y1});
            else
                slants.push_back(op);
            break;
        case DrawOp::Kind::font_size:
            break;
        }
    }

    // A root's bar starts where its long stroke ends; every other horizontal stroke is a fraction bar.
    std::vector<Bar> roots, fractions;
    for (Bar bar : horizontals) {
        bool root = false;
        for (const DrawOp &s : slants)
            if (near(s.x1, bar.x1) && near(s.y1, bar.y)) {
                root = true;
                bar.reach = std::max(bar.reach, s.y2);
            } else if (near(s.x2, bar.x1) && near(s.y2, bar.y)) {
                root = true;
                bar.reach = std::max(bar.reach, s.y1);
            }
        (root ? roots : fractions).push_back(bar);
    }
    const double line_height = 420; // from one text line of the layout to the next
    for (const Bar &root : roots) {
        bool covers_fraction = false;
        for (Bar &f : fractions)
            if (root.x1 <= f.x1 + 1 && root.x2 >= f.x2 - 1 && f.y > root.y && root.reach > f.y) {
                f.rooted = true;
                covers_fraction = true;
            }
        if (covers_fraction)
            continue;
        for (Piece &p : pieces)
            if (p.x >= root.x1 - 1 && p.x < root.x2 && p.y >= root.y - 1 && p.y < root.y + line_height / 2)
                p.rooted = true;
    }

    // Each fraction takes the pieces over and under its bar; the rest stand on their own.
    struct Unit {
        double x;
        std::string text;
    };
    std::vector<Unit> units;
    std::vector<bool> taken(pieces.size(), false);
    for (const Bar &f : fractions) {
        std::vector<const Piece *> over, under;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece &p = pieces[i];
            if (taken[i] || p.x < f.x1 - 1 || p.x >= f.x2 || std::abs(p.y - f.y) > line_height)
                continue;
            (p.y < f.y ? over : under).push_back(&p);
            taken[i] = true;
        }
        std::string text = bracketed(joined(over)) + "/" + bracketed(joined(under));
        units.push_back({f.x1, f.rooted ? "sqrt(" + text + ")" : text});
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!taken[i])
            units.push_back({pieces[i].x, joined({&pieces[i]})});
    std::stable_sort(units.begin(), units.end(), [](const Unit &a, const Unit &b) { return a.x < b.x; });
    std::string out;
    for (const Unit &u : units)
        out += u.text;
    return out;
}

} // namespace varitask
