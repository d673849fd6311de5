// Every formula the shipped blocks draw, written as TeX and as its text alternative, is read back
// by readers of this test's own and compared, at a few values of x, with the formula the layout
// set: the elements the drawing keeps, evaluated the way they are drawn (a smaller segment is the
// exponent of what precedes it, "sq/" to a backslash under a root, an element over its
// denominator, an index beside a root over a whole element).
#include "../kept_variants.h"
#include "core/cp1251.h"
#include "exports/plain_text.h"
#include "series_fixture.h"
#include "tasks/block_reader.h"
#include "variants/press.h"

#include "../tasks/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace varitask {
namespace {

/// Infix arithmetic in x, as written by the converters below: numbers ("," or "." as the
/// separator), x, + - * / ^, a product where two factors stand side by side, brackets,
/// sqrt(a) and root(n; a). Relations split it into sides.
class Infix {
public:
    Infix(std::string text, double x) : s_(std::move(text)), x_(x) {}

    /// The sides' values and the relations between them, "=" "<" ">" "<=" ">=".
    std::pair<std::vector<double>, std::vector<std::string>> sides() {
        std::vector<double> values{sum()};
        std::vector<std::string> relations;
        while (pos_ < s_.size()) {
            std::string r(1, s_[pos_++]);
            if (r != "=" && r != "<" && r != ">")
                fail("a relation");
            if ((r == "<" || r == ">") && peek() == '=') {
                r += '=';
                ++pos_;
            }
            relations.push_back(r);
            values.push_back(sum());
        }
        return {values, relations};
    }

private:
    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error("expected " + what + " at " + std::to_string(pos_) + " in \"" + s_ + "\"");
    }
    char peek() {
        while (pos_ < s_.size() && s_[pos_] == ' ')
            ++pos_;
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }
    double sum() {
        double v = product();
        for (char c = peek(); c == '+' || c == '-'; c = peek()) {
            ++pos_;
            v = c == '+' ? v + product() : v - product();
        }
        return v;
    }
    double product() {
        double v = signed_factor();
        for (;;) {
            char c = peek();
            if (c == '*' || c == '/') {
                ++pos_;
                double w = signed_factor();
                v = c == '*' ? v * w : v / w;
            } else if (c == '(' || c == 'x' || c == 's' || c == 'r' ||
                       std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '.') {
                v *= power();
            } else {
                return v;
            }
        }
    }
    double signed_factor() {
        char c = peek();
        if (c == '-' || c == '+') {
            ++pos_;
            double v = signed_factor();
            return c == '-' ? -v : v;
        }
        return power();
    }
    double power() {
        double base = atom();
        if (peek() == '^') {
            ++pos_;
            double e = signed_power();
            return std::pow(base, e);
        }
        return base;
    }
    double signed_power() {
        if (peek() == '-') {
            ++pos_;
            return -signed_power();
        }
        return power();
    }
    double atom() {
        char c = peek();
        if (c == '(') {
            ++pos_;
            double v = sum();
            if (peek() != ')')
                fail("\")\"");
            ++pos_;
            return v;
        }
        if (c == 'x') {
            ++pos_;
            return x_;
        }
        if (s_.compare(pos_, 5, "sqrt(") == 0) {
            pos_ += 4;
            return std::sqrt(atom());
        }
        if (s_.compare(pos_, 5, "root(") == 0) {
            pos_ += 5;
            double n = sum();
            if (peek() != ';')
                fail("\";\"");
            ++pos_;
            double a = sum();
            if (peek() != ')')
                fail("\")\"");
            ++pos_;
            return a < 0 && std::fmod(n, 2) == 1 ? -std::pow(-a, 1 / n) : std::pow(a, 1 / n);
        }
        std::string digits;
        for (; pos_ < s_.size() &&
               (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ',' || s_[pos_] == '.');
             ++pos_)
            digits += s_[pos_] == ',' ? '.' : s_[pos_];
        if (digits.empty())
            fail("a number, x or a bracket");
        return std::stod(digits);
    }

    std::string s_;
    double x_;
    std::size_t pos_ = 0;
};

/// The elements the drawing keeps, written out as infix: each line's segments as they print, a
/// smaller one raised to a power, roots and fractions bracketed whole.
std::string infix_of_line(const std::vector<FormulaSegment> &segments) {
    double largest = 0;
    for (const FormulaSegment &s : segments)
        largest = std::max(largest, s.points);
    std::string out;
    std::size_t root_at = std::string::npos;
    bool raised_before = false;
    for (const FormulaSegment &s : segments) {
        bool raised = s.points < largest && !out.empty();
        std::string text = s.text;
        bool closes = false;
        if (std::size_t sq = text.find("sq/"); sq != std::string::npos) {
            text.erase(sq, 3);
            root_at = out.size();
        }
        if (std::size_t slash = text.find('\\'); slash != std::string::npos) {
            text.resize(slash);
            closes = true;
        }
        if (raised && raised_before) {
            out.insert(out.size() - 1, text); // inside the exponent's bracket
        } else if (raised) {
            out += "^(" + text + ")";
        } else {
            out += text;
        }
        raised_before = raised;
        if (closes && root_at != std::string::npos) {
            out.insert(root_at, "sqrt(");
            out += ")";
            root_at = std::string::npos;
        }
    }
    if (root_at != std::string::npos) {
        out.insert(root_at, "sqrt(");
        out += ")";
    }
    return out;
}

std::string infix_of_elements(const std::vector<FormulaElement> &elements) {
    std::string out;
    for (const FormulaElement &e : elements) {
        std::string part = "(" + infix_of_line(e.numerator) + ")";
        if (e.has_denominator)
            part = "(" + part + "/(" + infix_of_line(e.denominator) + "))";
        std::string sign = e.sign_mark;
        if (e.whole_root && sign.size() == 1 && sign[0] >= '3' && sign[0] <= '9') {
            part = "root(" + sign + ";" + part + ")";
            sign = " ";
        } else if (e.whole_root) {
            part = "sqrt(" + part + ")";
        }
        if (sign == "]" || sign == "]0")
            sign = ">=" + sign.substr(1);
        if (sign == "[" || sign == "[0")
            sign = "<=" + sign.substr(1);
        out += part + (sign == " " || sign == "}{" ? "" : sign);
    }
    return out;
}

/// TeX as the typesetter reads it, rewritten as infix; only the commands a formula may hold.
std::string infix_of_tex(const std::string &tex) {
    std::string out;
    for (std::size_t i = 0; i < tex.size();) {
        auto command = [&](const char *name) {
            std::size_t n = std::char_traits<char>::length(name);
            if (tex.compare(i, n, name) != 0)
                return false;
            i += n;
            return true;
        };
        if (command("\\frac{")) {
            out += "((";
            int depth = 1;
            std::size_t start = i;
            while (depth > 0 && i < tex.size())
                depth += tex[i] == '{' ? 1 : tex[i] == '}' ? -1 : 0, ++i;
            out += infix_of_tex(tex.substr(start, i - 1 - start)) + ")/(";
            if (i >= tex.size() || tex[i] != '{')
                throw std::runtime_error("\\frac without a denominator: " + tex);
            start = ++i, depth = 1;
            while (depth > 0 && i < tex.size())
                depth += tex[i] == '{' ? 1 : tex[i] == '}' ? -1 : 0, ++i;
            out += infix_of_tex(tex.substr(start, i - 1 - start)) + "))";
        } else if (command("\\sqrt[")) {
            std::size_t close = tex.find("]{", i);
            out += "root(" + tex.substr(i, close - i) + ";";
            i = close + 2;
            int depth = 1;
            std::size_t start = i;
            while (depth > 0 && i < tex.size())
                depth += tex[i] == '{' ? 1 : tex[i] == '}' ? -1 : 0, ++i;
            out += infix_of_tex(tex.substr(start, i - 1 - start)) + ")";
        } else if (command("\\sqrt{")) {
            out += "sqrt";
            --i; // its brace opens the bracket
        } else if (command("\\cdot ")) {
            out += "*";
        } else if (command("\\le ")) {
            out += "<=";
        } else if (command("\\ge ")) {
            out += ">=";
        } else if (tex[i] == '\\') {
            throw std::runtime_error("an unknown command in " + tex);
        } else {
            out += tex[i] == '{' ? '(' : tex[i] == '}' ? ')' : tex[i];
            ++i;
        }
    }
    return out;
}

/// The text alternative as infix: its n-th root is a power 1/n already.
std::string infix_of_text(const std::string &text) {
    return text;
}

bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
}

void expect_reads_as(const std::string &reading, const std::string &drawn, const std::string &what) {
    for (double x : {-2.7, 0.37, 1.9, 5.3}) {
        auto [want, want_rel] = Infix(drawn, x).sides();
        auto [got, got_rel] = Infix(reading, x).sides();
        ASSERT_EQ(got_rel, want_rel) << what << " \"" << reading << "\" against \"" << drawn << "\"";
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_TRUE(same(got[k], want[k]))
                << what << " \"" << reading << "\" against \"" << drawn << "\" at x = " << x << ": " << got[k]
                << " instead of " << want[k];
    }
}

TEST(FormulaTex, HandWrittenFormulasOfEveryElementReadBackAsDrawn) {
    // The formula markup's elements, each in a formula of its own and inside a fraction.
    const char *markups[] = {
        "{ch}{12/x}{s/2}{12/ - 8x}{zn}{12/x - 2}{dr/=}{ch}{12/0}{zn}{1}{dr/ }",
        "{ch}{12/32}{zn}{1}{dr/5k}",
        "{ch}{12/x + 1}{zn}{12/x - 3}{dr/=k}{ch}{12/2}{zn}{1}{dr/ }",
        "{ch}{12/sq/x}{s/2}{12/ + 5x + 6}{zn}{1}{dr/=}{ch}{12/x + 2}{zn}{1}{dr/ }",
        "{ch}{12/2x}{s/3}{zn}{12/sq/x + 7\\}{12/ - 1}{dr/-}{ch}{12/1}{zn}{12/x}{dr/]0}",
        "{ch}{12/x - 1}{zn}{12/x + 2}{dr/+}{ch}{12/x}{zn}{12/3}{dr/[}{ch}{12/4}{zn}{1}{dr/ }",
        "{ch}{12/(x + 1)}{s/2}{zn}{1}{dr/*}{ch}{12/3}{zn}{12/x}{dr/>}{ch}{12/1,5}{zn}{1}{dr/ }",
    };
    for (const char *markup : markups) {
        SCOPED_TRACE(markup);
        PictureFile p = testing::formula("ImageF/www 1.bmp", markup);
        std::string drawn = infix_of_elements(p.drawing.formula);
        expect_reads_as(infix_of_tex(formula_tex(p)), drawn, "the TeX");
        expect_reads_as(infix_of_text(formula_text(p)), drawn, "the text");
    }
}

TEST(FormulaTex, EveryFormulaOfTheLibraryReadsBackAsDrawn) {
    int formulas = 0;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::path(VARITASK_DATA) / "blocks")) {
        if (entry.path().extension() != ".zbk")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        testing::TempDir dir;
        PressRequest r;
        ProjectBlock b;
        b.path = cp(entry.path().string());
        int count = static_cast<int>(read_block_header(entry.path()).count);
        for (int t = 0; t < count; ++t)
            b.selected[static_cast<std::size_t>(t)] = true;
        r.blocks = {b};
        r.count = 12;
        r.seed = 41;
        testing::Keep keep;
        ASSERT_EQ(press_series(r, dir.path(), {&keep}).refusal, "");
        for (const Variant &v : keep.variants)
            for (const PictureFile &p : v.pictures) {
                if (p.drawing.formula.empty())
                    continue;
                ++formulas;
                std::string drawn = infix_of_elements(p.drawing.formula);
                SCOPED_TRACE(to_utf8(p.name) + ": " + to_utf8(drawn));
                try {
                    expect_reads_as(infix_of_tex(formula_tex(p)), drawn, "the TeX");
                    expect_reads_as(infix_of_text(formula_text(p)), drawn, "the text");
                } catch (const std::exception &e) {
                    ADD_FAILURE() << e.what();
                }
            }
    }
    EXPECT_GT(formulas, 0);
}

} // namespace
} // namespace varitask
