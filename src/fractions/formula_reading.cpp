#include "fractions/formula_reading.h"

#include <algorithm>

namespace varitask {
namespace {

// A formula is read once, from the elements its drawing keeps, into a small tree; the text
// alternative and the TeX are two ways of writing the same tree, so they cannot say different
// things.

/// A part of a formula: a printed text, a power of what stands before it, a root (square, or
/// with an index), a fraction.
struct Node {
    enum class Kind { text, power, root, fraction };
    Kind kind = Kind::text;
    std::string text;                ///< text: as printed, blanks dropped; root: its index ("" square)
    std::vector<Node> parts, bottom; ///< power: the exponent; root: the radicand; fraction: top and bottom
};

/// The node sequence of one line of segments, the way the layout draws it: a segment printed
/// smaller than the line's largest stands raised, an exponent of what precedes it; "sq/" opens
/// a root at its segment's left edge (a second "sq/" before the first is closed moves it), a
/// backslash closes it and ends its segment's text; a root still open at the end covers the
/// rest of the line.
std::vector<Node> read_line(const std::vector<FormulaSegment> &segments) {
    double largest = 0;
    for (const FormulaSegment &s : segments)
        largest = std::max(largest, s.points);

    std::vector<Node> line;
    std::size_t root_from = 0; // where in `line` the open root starts
    bool root_open = false;
    auto close_root = [&] {
        Node root{Node::Kind::root, "", {}, {}};
        root.parts.assign(line.begin() + static_cast<std::ptrdiff_t>(root_from), line.end());
        line.resize(root_from);
        line.push_back(std::move(root));
        root_open = false;
    };
    bool after_raised = false;
    for (const FormulaSegment &s : segments) {
        std::string printed;
        bool opens = false, closes = false;
        for (std::size_t i = 0; i < s.text.size(); ++i) {
            if (s.text.compare(i, 3, "sq/") == 0) {
                i += 2;
                opens = true;
            } else if (s.text[i] == '\\') {
                closes = true;
                break;
            } else if (s.text[i] != ' ') {
                printed += s.text[i];
            }
        }
        bool raised = s.points < largest - 0.5 && !line.empty();
        if (opens) {
            root_from = line.size();
            root_open = true;
        }
        if (!printed.empty()) {
            Node text{Node::Kind::text, printed, {}, {}};
            if (raised && after_raised && line.back().kind == Node::Kind::power) {
                line.back().parts.push_back(std::move(text));
            } else if (raised) {
                line.push_back({Node::Kind::power, "", {std::move(text)}, {}});
            } else {
                line.push_back(std::move(text));
            }
        }
        after_raised = raised && !printed.empty();
        if (closes && root_open)
            close_root();
    }
    if (root_open)
        close_root();
    return line;
}

/// The formula's nodes with the signs between its elements, in reading order.
std::vector<Node> read_formula(const std::vector<FormulaElement> &elements) {
    std::vector<Node> formula;
    for (const FormulaElement &e : elements) {
        std::vector<Node> element;
        if (e.has_denominator)
            element.push_back({Node::Kind::fraction, "", read_line(e.numerator), read_line(e.denominator)});
        else
            element = read_line(e.numerator);
        bool index = e.sign_mark.size() == 1 && e.sign_mark[0] >= '3' && e.sign_mark[0] <= '9';
        if (e.whole_root)
            formula.push_back({Node::Kind::root, index ? e.sign_mark : "", std::move(element), {}});
        else
            formula.insert(formula.end(), element.begin(), element.end());
        // The signs the layout prints; a mark it prints nothing for reads as nothing.
        std::string sign = index && e.whole_root ? " " : e.sign_mark;
        if (sign == "]" || sign == "]0")
            sign = ">=" + sign.substr(1);
        else if (sign == "[" || sign == "[0")
            sign = "<=" + sign.substr(1);
        else if (sign.size() != 1 && sign != "=0" && sign != ">0" && sign != "<0")
            sign = " ";
        if (sign != " ")
            formula.push_back({Node::Kind::text, sign, {}, {}});
    }
    return formula;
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

std::string tex(const std::vector<Node> &nodes);

std::string tex(const Node &n) {
    switch (n.kind) {
    case Node::Kind::text:
        return tex_of(n.text);
    case Node::Kind::power:
        return "^{" + tex(n.parts) + "}";
    case Node::Kind::root:
        return "\\sqrt" + (n.text.empty() ? "" : "[" + n.text + "]") + "{" + tex(n.parts) + "}";
    case Node::Kind::fraction:
        return "\\frac{" + tex(n.parts) + "}{" + tex(n.bottom) + "}";
    }
    return {};
}

std::string tex(const std::vector<Node> &nodes) {
    std::string out;
    for (const Node &n : nodes)
        out += tex(n);
    return out;
}

/// True when a part needs brackets to be read alone: a sign or a blank after its start outside
/// the brackets it has.
bool needs_brackets(const std::string &part) {
    int depth = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        char c = part[i];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && i > 0 &&
            (c == '+' || c == '-' || c == '*' || c == '/' || c == ' ' || c == '^' || c == '=' || c == '<' ||
             c == '>'))
            return true;
    }
    return false;
}

std::string bracketed(const std::string &part) {
    return needs_brackets(part) ? "(" + part + ")" : part;
}

std::string plain(const std::vector<Node> &nodes);

std::string plain(const Node &n) {
    switch (n.kind) {
    case Node::Kind::text:
        return n.text;
    case Node::Kind::power: {
        std::string exponent = plain(n.parts);
        return "^" + (exponent.size() > 1 ? "(" + exponent + ")" : exponent);
    }
    case Node::Kind::root:
        // An n-th root as the power 1/n: "5sqrt(32)" would read as five times a square root.
        return n.text.empty() ? "sqrt(" + plain(n.parts) + ")"
                              : bracketed(plain(n.parts)) + "^(1/" + n.text + ")";
    case Node::Kind::fraction:
        return bracketed(plain(n.parts)) + "/" + bracketed(plain(n.bottom));
    }
    return {};
}

std::string plain(const std::vector<Node> &nodes) {
    std::string out;
    for (const Node &n : nodes)
        out += plain(n);
    return out;
}

} // namespace

std::string formula_plain(const std::vector<FormulaElement> &elements) {
    return plain(read_formula(elements));
}

std::string formula_tex(const std::vector<FormulaElement> &elements) {
    return tex(read_formula(elements));
}

} // namespace varitask
