#include "exports/plain_text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace varitask {
namespace {

/// A text the layout printed, with the top-left corner of its line box and its size.
struct Piece {
    double x = 0, y = 0;
    double size = 12; ///< points
    std::string text;
    int root = -1; ///< the root whose bar stands over it, if any
};

/// A horizontal stroke: a fraction bar, or the bar over a root's radicand.
struct Bar {
    double x1 = 0, x2 = 0, y = 0;
    double reach = 0;    ///< a root's: how far down its long stroke goes
    bool rooted = false; ///< a fraction's: under a root that covers it whole
};

/// A part of the formula as it reads, and as TeX.
struct Reading {
    std::string plain, tex;
};

bool near(double a, double b) {
    return std::abs(a - b) < 1;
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

/// A printed text as TeX: the relations with "or equal" as their signs, a product as a dot.
std::string tex_of(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c == '<' || c == '>') && i + 1 < text.size() && text[i + 1] == '=') {
            out += c == '<' ? "\\le " : "\\ge ";
            ++i;
        } else if (c == '*') {
            out += "\\cdot ";
        } else if (c == '{' || c == '}' || c == '\\' || c == '%' || c == '#' || c == '&' || c == '$') {
            out += std::string("\\") + c;
        } else {
            out += c;
        }
    }
    return out;
}

/// Pieces side by side in reading order; one printed smaller than the largest, and higher, is an
/// exponent of what stands before it.
Reading joined(std::vector<const Piece *> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece *a, const Piece *b) { return a->x < b->x; });
    double base = 0, base_y = 0;
    for (const Piece *p : pieces)
        if (p->size > base) {
            base = p->size;
            base_y = p->y;
        }
    Reading r;
    for (const Piece *p : pieces) {
        if (p->size < base - 1 && p->y < base_y + 1) {
            r.plain += "^" + (p->text.size() > 1 ? "(" + p->text + ")" : p->text);
            r.tex += "^{" + tex_of(p->text) + "}";
        } else {
            r.plain += p->text;
            r.tex += tex_of(p->text);
        }
    }
    return r;
}

std::string bracketed(const std::string &part) {
    return needs_brackets(part) ? "(" + part + ")" : part;
}

/// The formula's parts in reading order.
std::vector<std::pair<double, Reading>> readings(const PictureFile &picture) {
    std::vector<Piece> pieces;
    std::vector<DrawOp> slants;
    std::vector<Bar> horizontals;
    double x = 0, y = 0, size = 12;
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
                pieces.push_back({x, y, size, text, -1});
            break;
        }
        case DrawOp::Kind::line:
            if (near(op.y1, op.y2))
                horizontals.push_back({std::min(op.x1, op.x2), std::max(op.x1, op.x2), op.y1});
            else
                slants.push_back(op);
            break;
        case DrawOp::Kind::font_size:
            size = op.x1;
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
    std::vector<bool> over_text(roots.size(), false);
    for (std::size_t k = 0; k < roots.size(); ++k) {
        const Bar &root = roots[k];
        bool covers_fraction = false;
        for (Bar &f : fractions)
            if (root.x1 <= f.x1 + 1 && root.x2 >= f.x2 - 1 && f.y > root.y && root.reach > f.y) {
                f.rooted = true;
                covers_fraction = true;
            }
        if (covers_fraction)
            continue;
        over_text[k] = true;
        for (Piece &p : pieces)
            if (p.root < 0 && p.x >= root.x1 - 1 && p.x < root.x2 && p.y >= root.y - line_height / 2 &&
                p.y < root.y + line_height / 2)
                p.root = static_cast<int>(k);
    }

    // Each fraction takes the pieces over and under its bar; the pieces under a root read as one
    // radicand; the rest stand on their own.
    std::vector<std::pair<double, Reading>> units;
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
        // Inside a fraction a root over a part of it stays with that part.
        auto part = [&](const std::vector<const Piece *> &ps) {
            std::vector<std::pair<double, Reading>> inner;
            std::map<int, std::vector<const Piece *>> rooted;
            for (const Piece *p : ps)
                if (p->root >= 0)
                    rooted[p->root].push_back(p);
                else
                    inner.push_back({p->x, joined({p})});
            for (const auto &[k, under_root] : rooted) {
                Reading r = joined(under_root);
                inner.push_back({roots[static_cast<std::size_t>(k)].x1,
                                 {"sqrt(" + r.plain + ")", "\\sqrt{" + r.tex + "}"}});
            }
            std::stable_sort(inner.begin(), inner.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            Reading out;
            for (const auto &[at, r] : inner) {
                out.plain += r.plain;
                out.tex += r.tex;
            }
            return out;
        };
        Reading top = part(over), bottom = part(under);
        Reading r{bracketed(top.plain) + "/" + bracketed(bottom.plain),
                  "\\frac{" + top.tex + "}{" + bottom.tex + "}"};
        if (f.rooted)
            r = {"sqrt(" + r.plain + ")", "\\sqrt{" + r.tex + "}"};
        units.push_back({f.x1, r});
    }
    std::map<int, std::vector<const Piece *>> rooted;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (taken[i])
            continue;
        if (pieces[i].root >= 0)
            rooted[pieces[i].root].push_back(&pieces[i]);
        else
            units.push_back({pieces[i].x, joined({&pieces[i]})});
    }
    for (const auto &[k, under_root] : rooted) {
        Reading r = joined(under_root);
        units.push_back(
            {roots[static_cast<std::size_t>(k)].x1, {"sqrt(" + r.plain + ")", "\\sqrt{" + r.tex + "}"}});
    }
    std::stable_sort(units.begin(), units.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return units;
}

} // namespace

std::string formula_text(const PictureFile &picture) {
    std::string out;
    for (const auto &[at, r] : readings(picture))
        out += r.plain;
    return out;
}

std::string formula_tex(const PictureFile &picture) {
    std::string out;
    for (const auto &[at, r] : readings(picture))
        out += r.tex;
    return out;
}

} // namespace varitask
