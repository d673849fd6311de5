#include "checks/quality.h"

#include "checks/formula_value.h"
#include "checks/shown_equation.h"
#include "checks/shown_text.h"
#include "checks/unit_forms.h"
#include "core/cp1251.h"
#include "fractions/formula_reading.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace varitask::checks {
namespace {

using detail::is_digit;
using detail::Real;
using detail::utf8;

/// What a formula picture prints, read as a line from left to right: the texts standing over a
/// fraction bar, "/", the texts under it ("3/4"); texts beside the bars as they stand. A picture
/// with a root sign (its slanted strokes) is its texts in the order printed, as "root(...)": its
/// bars are the root's, not a fraction's.
std::string picture_text(const Drawing &d) {
    if (!d.formula.empty())
        return formula_plain(d.formula);
    const bool root = std::any_of(d.ops.begin(), d.ops.end(), [](const DrawOp &op) {
        return op.kind == DrawOp::Kind::line && op.y1 != op.y2 && op.x1 != op.x2;
    });
    if (root) {
        std::string all;
        for (const DrawOp &op : d.ops)
            if (op.kind == DrawOp::Kind::print)
                all += op.text;
        return "root(" + all + ")";
    }
    struct Bar {
        double x1, x2, y;
        std::string above, below;
    };
    std::vector<Bar> bars;
    for (const DrawOp &op : d.ops)
        if (op.kind == DrawOp::Kind::line && op.y1 == op.y2 && op.x2 != op.x1)
            bars.push_back({std::min(op.x1, op.x2), std::max(op.x1, op.x2), op.y1, {}, {}});
    std::vector<std::pair<double, std::string>> free; // texts beside the bars, by x
    double x = 0, y = 0;                              // a text is printed where the last point put the pen
    for (const DrawOp &op : d.ops) {
        if (op.kind == DrawOp::Kind::point) {
            x = op.x1;
            y = op.y1;
        }
        if (op.kind != DrawOp::Kind::print)
            continue;
        auto bar =
            std::find_if(bars.begin(), bars.end(), [&](const Bar &b) { return x >= b.x1 && x < b.x2; });
        if (bar == bars.end())
            free.emplace_back(x, op.text);
        else
            (y < bar->y ? bar->above : bar->below) += op.text;
    }
    for (const Bar &b : bars)
        free.emplace_back(b.x1, b.above + "/" + b.below);
    std::stable_sort(free.begin(), free.end(),
                     [](const auto &l, const auto &r) { return l.first < r.first; });
    std::string out;
    for (const auto &[at, text] : free)
        out += text;
    return out;
}

/// The characters of a content as one line: a fraction set as a table of a numerator row over a
/// denominator row, or drawn in a formula picture, reads "n/d".
std::string plain(const Content &content, const std::vector<PictureFile> &pictures) {
    std::string out;
    for (const Run &run : content) {
        if (run.kind == Run::Kind::formula && run.picture >= 0 &&
            static_cast<std::size_t>(run.picture) < pictures.size()) {
            out += picture_text(pictures[static_cast<std::size_t>(run.picture)].drawing);
        } else if (run.kind == Run::Kind::text) {
            out += run.text;
        } else if (run.kind == Run::Kind::symbol) {
            out += '?';
        } else if (run.kind == Run::Kind::line_break) {
            out += "; "; // two lines do not run into one another ("= 1" and "x - y")
        } else if (run.kind == Run::Kind::table) {
            std::vector<std::string> rows;
            for (const auto &row : run.rows) {
                std::string r;
                for (const Content &cell : row)
                    r += plain(cell, pictures);
                if (!std::string_view(detail::trimmed(r)).empty())
                    rows.push_back(r);
            }
            for (std::size_t i = 0; i < rows.size(); ++i)
                out += (i > 0 ? "/" : "") + rows[i];
        }
    }
    return out;
}

// The byte 0xA0 is the no-break space of CP1251. This works only on single-byte text: in UTF-8 the
// same byte can be a piece of a letter, so convert after this step, not before.
std::string without_blanks(const std::string &text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\xA0')
            out += c;
    return out;
}

/// The options as the pupil reads them: the content where the press left it, else the texts.
std::vector<std::string> option_texts(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    // The contents are used only when there is one for each option. Otherwise the plain texts
    // serve for the whole list, so the indexes in keyed_options keep pointing at the right
    // entries.
    if (t.content.options.size() == t.options.size() && !t.content.options.empty()) {
        std::vector<std::string> texts;
        for (const Content &c : t.content.options)
            texts.push_back(plain(c, pictures));
        return texts;
    }
    return t.options;
}

/// The numbers of a text in reading order, each with the sign written right before it.
std::vector<std::string> numbers_in(const std::string &text) {
    std::vector<std::string> found;
    // Blanks go first so that "- 4" yields "-4" like "-4" does.
    const std::string t = without_blanks(text);
    for (std::size_t i = 0; i < t.size();) {
        if (!is_digit(t[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        // A separator belongs to the number only when a digit follows: "1,5" is one number, while
        // "3, x" gives "3". The minus is looked up afterwards, so "{2;-7}" gives "2" and "-7".
        while (i < t.size() &&
               (is_digit(t[i]) || ((t[i] == ',' || t[i] == '.') && i + 1 < t.size() && is_digit(t[i + 1]))))
            ++i;
        std::string number = t.substr(start, i - start);
        if (start > 0 && t[start - 1] == '-')
            number = "-" + number;
        found.push_back(number);
    }
    return found;
}

/// The form of a number as written: a common fraction, a decimal, a whole number.
std::string form_of(const std::string &option) {
    const std::string t = without_blanks(option);
    // The slash is tested first, so a fraction with a decimal in it still counts as a fraction.
    if (t.find('/') != std::string::npos)
        return "a common fraction";
    if (t.find(',') != std::string::npos || t.find('.') != std::string::npos)
        return "a decimal";
    return "a whole number";
}

// One option with a brace is enough to treat the whole list as pairs, which changes both the parts
// compared in odd_one_out and the comma test in misread.
bool is_pair_list(const std::vector<std::string> &options) {
    return std::any_of(options.begin(), options.end(),
                       [](const std::string &o) { return o.find('{') != std::string::npos; });
}

/// One part every option shows, as the pupil compares them.
struct SharedPart {
    const char *name;
    std::optional<std::string> (*of)(const std::string &option);
};

std::optional<std::string> first_number(const std::string &o) {
    std::vector<std::string> n = numbers_in(o);
    return n.empty() ? std::nullopt : std::optional<std::string>(n[0]);
}

std::optional<std::string> second_number(const std::string &o) {
    std::vector<std::string> n = numbers_in(o);
    return n.size() < 2 ? std::nullopt : std::optional<std::string>(n[1]);
}

/// Whether an option's solutions are one pair, two pairs turned round ({a; b}; {b; a}), or others.
std::optional<std::string> pair_form(const std::string &o) {
    std::vector<std::string> n = numbers_in(o);
    if (n.size() == 2)
        return std::string("one pair");
    if (n.size() == 4)
        return std::string(n[0] == n[3] && n[1] == n[2] ? "a pair and the same turned round" : "two pairs");
    return std::nullopt;
}

std::optional<std::string> sign_of(const std::string &o) {
    std::vector<std::string> n = numbers_in(o);
    if (n.empty())
        return std::nullopt;
    // Only the first number decides, and a number without a minus counts as plus. Indexing is
    // sound because numbers_in returns no empty strings.
    return std::string(n[0][0] == '-' ? "minus" : "plus");
}

std::optional<std::string> form(const std::string &o) {
    return numbers_in(o).empty() ? std::nullopt : std::optional<std::string>(form_of(o));
}

/// The part in which the right option alone differs from all the others, which agree among
/// themselves; empty when there is none.
std::string odd_one_out(const std::vector<std::string> &options, std::size_t right) {
    if (options.size() < 3 || right >= options.size())
        return {};
    const bool pairs = is_pair_list(options);
    static const SharedPart pair_parts[] = {{"the first number of the pair", first_number},
                                            {"the second number of the pair", second_number},
                                            {"the form of the answer", pair_form}};
    static const SharedPart number_parts[] = {{"the sign", sign_of}, {"the form of the number", form}};
    const SharedPart *begin = pairs ? std::begin(pair_parts) : std::begin(number_parts);
    const SharedPart *end = pairs ? std::end(pair_parts) : std::end(number_parts);
    for (const SharedPart *part = begin; part != end; ++part) {
        std::optional<std::string> mine = part->of(options[right]);
        std::optional<std::string> theirs;
        bool agree = mine.has_value();
        for (std::size_t k = 0; k < options.size() && agree; ++k) {
            if (k == right)
                continue;
            std::optional<std::string> v = part->of(options[k]);
            if (!v || (theirs && *v != *theirs))
                agree = false;
            theirs = v;
        }
        if (agree && theirs && *theirs != *mine)
            return std::string(part->name) + ": " + *mine + " against " + *theirs + " in every other option";
    }
    return {};
}

/// A number of the options that reads two ways, or "- 4".
std::string misread(const VariantTask &t, const std::vector<std::string> &options) {
    for (const std::string &o : options) {
        std::size_t minus = o.find('-');
        if (minus != std::string::npos && minus + 1 < o.size() && o[minus + 1] == ' ')
            return "\"" + utf8(o) + "\" has a blank after its minus";
    }
    const bool two_roots = t.option_mode == OptionMode::two_letters ||
                           t.asked.kind == AskedAnswer::Kind::ordered ||
                           t.asked.kind == AskedAnswer::Kind::any_order;
    if (!two_roots || is_pair_list(options))
        return {};
    for (const std::string &o : options)
        if (o.find(',') != std::string::npos)
            return "\"" + utf8(o) + "\" in a list of two roots reads as the pair \"" +
                   utf8(o.substr(0, o.find(','))) + "\" and \"" + utf8(o.substr(o.find(',') + 1)) + "\"";
    return {};
}

/// A fraction "n/d" of whole numbers whose value is whole: "8/8", "10/2".
std::string whole_fraction(const std::string &text) {
    const std::string t = without_blanks(text);
    for (std::size_t slash = t.find('/'); slash != std::string::npos; slash = t.find('/', slash + 1)) {
        // The digits are widened from the slash to both sides, so "x=10/2" yields "10/2", that is
        // 5.
        std::size_t a = slash;
        while (a > 0 && is_digit(t[a - 1]))
            --a;
        std::size_t b = slash + 1;
        while (b < t.size() && is_digit(t[b]))
            ++b;
        // Skipped are slashes without digits on both sides, such as "x/5", and those next to a
        // decimal: in "1,5/5" the digits before the slash are only the tail of 1,5, and "5/5"
        // would wrongly read as whole.
        if (a == slash || b == slash + 1 || (a > 0 && (t[a - 1] == ',' || t[a - 1] == '.')) ||
            (b < t.size() && (t[b] == ',' || t[b] == '.')))
            continue;
        // At most 15 digits are converted, which fit a long long, so std::stoll cannot throw for
        // range.
        long long num = std::stoll(t.substr(a, std::min<std::size_t>(slash - a, 15)));
        long long den = std::stoll(t.substr(slash + 1, std::min<std::size_t>(b - slash - 1, 15)));
        // The zero test must come first, as the remainder by 0 is undefined.
        if (den != 0 && num % den == 0)
            return "\"" + t.substr(a, b - a) + "\" is the whole number " + std::to_string(num / den);
    }
    return {};
}

/// The numbers the shown equation writes, powers left out.
std::vector<Real> shown_numbers(const std::string &equation) {
    std::vector<Real> values;
    for (std::size_t i = 0; i < equation.size();) {
        if (!is_digit(equation[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < equation.size() && (is_digit(equation[i]) || equation[i] == '.' || equation[i] == ','))
            ++i;
        // A number right after "^" is a power, not a quantity of the equation: "x^2-9=0" yields 9
        // and 0.
        if (start == 0 || equation[start - 1] != '^')
            values.push_back(std::fabs(detail::digits_value(equation.substr(start, i - start))));
    }
    return values;
}

/// Why the instance asks nothing, or empty.
std::string triviality(const VariantTask &t, const std::vector<std::string> &options) {
    // A shown text with ";" skips both equation tests, but the tests of the question and the
    // fractions below still run.
    if (!t.shown_equation.empty() && t.shown_equation.find(';') == std::string::npos) {
        if (t.shown_equation.find('x') == std::string::npos &&
            t.shown_equation.find('X') == std::string::npos)
            return "the expression \"" + utf8(t.shown_equation) + "\" has no unknown left";
        ShownEquation eq = read_shown_equation(t.expression);
        // Degree 1 means the coefficient of x is not 0, which the division for the root depends
        // on.
        if (eq.ok() && eq.relation == Relation::equal && eq.poly.degree() == 1) {
            // An equation that shows no number but its own solution (and zeros and ones) is
            // solved by reading it: "x/5=1", "x-7=0".
            Real root = -eq.poly.at(0) / eq.poly.at(1);
            std::vector<Real> shown = shown_numbers(t.shown_equation);
            // Signs are left out on both sides, so "x+7=0" with root -7 counts as showing its
            // solution. "2x=6" does not, as neither 2 nor 6 is its root 3. A root of 0 is
            // excluded, or "x=0" would pass on its zero alone.
            bool only_root = std::fabs(root) > 1e-9;
            for (Real v : shown)
                only_root = only_root && (v == 0 || v == 1 || std::fabs(v - std::fabs(root)) < 1e-9);
            if (only_root)
                return "the solution of \"" + utf8(t.shown_equation) + "\" is the one number it shows";
        }
    }
    // "Ответ запишите десятичной дробью" over a whole answer: the pupil is told to look for a
    // decimal that is not there.
    if (t.asked.kind == AskedAnswer::Kind::value && t.asked.values.size() == 1 &&
        t.question.find(cp("десятичной дроб")) != std::string::npos) {
        const double v = t.asked.values[0].value;
        // The limit of 1e15 keeps the conversion to long long in range, and the finite test comes
        // first because infinity equals its own floor.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
            return "the answer asked as a decimal fraction is the whole number " +
                   std::to_string(static_cast<long long>(v));
    }
    for (const std::string &o : options)
        if (std::string w = whole_fraction(o); !w.empty())
            return "the option " + utf8(w);
    if (std::string w = whole_fraction(t.shown_equation); !w.empty())
        return "the expression's " + utf8(w);
    return {};
}

/// A windows-1251 text in lower case.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char &c : out) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
            c = static_cast<char>(b + 32);
        else if (b == 0xA8)
            c = static_cast<char>(0xB8);
    }
    return out;
}

/// Which of the solutions the wording asks for.
enum class Asked {
    any,
    greatest,
    least,
    positive,
    negative,
    non_negative,
    non_zero,
    whole,
    natural,
    no_solution_value
};

Asked asked_by(const std::string &question) {
    const std::string q = lowered(question);
    auto has = [&](const char *word) { return q.find(cp(word)) != std::string::npos; };
    for (const char *word : {"сумм", "произведен", "количеств", "сколько", "средн", "разност",
                             "значение выражения", "модул", "квадрат корн", "куб корн"})
        if (has(word))
            return Asked::no_solution_value;
    if (has("больш"))
        return Asked::greatest;
    if (has("меньш"))
        return Asked::least;
    if (has("ненулев") || (has("не равн") && has("нул")))
        return Asked::non_zero;
    if (has("неотрицательн"))
        return Asked::non_negative;
    if (has("отрицательн"))
        return Asked::negative;
    if (has("положительн"))
        return Asked::positive;
    if (has("натуральн"))
        return Asked::natural;
    if (has("цел"))
        return Asked::whole;
    return Asked::any;
}

/// True when another solution `other` is right as well under the wording (or right instead of
/// the key, for "the greatest" and "the least").
bool also_right_under(Asked asked, Real other, Real key) {
    switch (asked) {
    case Asked::any:
        return true;
    case Asked::greatest:
        return other > key;
    case Asked::least:
        return other < key;
    case Asked::positive:
        return other > 0;
    case Asked::negative:
        return other < 0;
    case Asked::non_negative:
        return other >= 0;
    case Asked::non_zero:
        return other != 0;
    case Asked::whole:
        return other == std::floor(other);
    case Asked::natural:
        return other == std::floor(other) && other >= 1;
    case Asked::no_solution_value:
        return false;
    }
    return false;
}

/// The relation the pupil reads in the expression cell: the shown equation or inequality, or the
/// formula picture's text; empty for a system, a word problem or nothing of the kind.
std::string shown_relation(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    if (!t.shown_equation.empty())
        return t.shown_equation.find(';') == std::string::npos ? t.shown_equation : std::string();
    for (const Run &run : t.content.expression)
        if (run.kind == Run::Kind::formula && run.picture >= 0 &&
            static_cast<std::size_t>(run.picture) < pictures.size())
            return formula_plain(pictures[static_cast<std::size_t>(run.picture)].drawing.formula);
    return {};
}

/// How far a number text may stand from what it means: a decimal cut to four places or more
/// stands for a value within its last place.
Real step_of(const std::string &text) {
    std::size_t sep = text.find_first_of(".,");
    if (sep == std::string::npos)
        return 0;
    std::size_t places = 0;
    while (sep + 1 + places < text.size() && is_digit(text[sep + 1 + places]))
        ++places;
    return places >= 4 ? std::pow(Real(10), -static_cast<Real>(places)) : 0;
}

const Real undefined_key = std::numeric_limits<Real>::quiet_NaN();

/// How far from 0 whole numbers are tried as roots the engine did not hand on.
constexpr int whole_roots_tried = 40;

/// An option or another root that satisfies what the pupil reads and is as right as the key
/// under the wording; empty when there is none.
std::string also_right(const VariantTask &t, const std::vector<PictureFile> &pictures,
                       const std::vector<std::string> &options) {
    const std::string relation = shown_relation(t, pictures);
    if (relation.empty() || relation.find_first_of("xX") == std::string::npos)
        return {};
    const Asked asked = asked_by(t.question);
    if (asked == Asked::no_solution_value)
        return {};
    // The key as the pupil reads it; the options beside it, and the other root the engine found,
    // which a press without options (and a bank) would mark wrong.
    std::string key_text;
    std::vector<std::pair<std::string, std::string>> others; // what, text
    const bool one_value = t.asked.kind == AskedAnswer::Kind::value && t.asked.values.size() == 1;
    if (t.option_mode == OptionMode::one_letter && t.keyed_options.size() == 1 &&
        t.keyed_options[0] < options.size() && !is_pair_list(options)) {
        key_text = without_blanks(options[t.keyed_options[0]]);
        for (std::size_t k = 0; k < options.size(); ++k)
            if (k != t.keyed_options[0])
                others.push_back(
                    {std::string("the option ") + static_cast<char>('A' + k), without_blanks(options[k])});
    } else if (t.option_mode == OptionMode::none && one_value) {
        key_text = without_blanks(t.answer);
    } else {
        return {};
    }
    if (one_value && !t.second_answer.empty())
        others.push_back({"the other root", without_blanks(t.second_answer)});
    const Real key = constant_value(key_text);
    if (!std::isfinite(key) || !satisfies(relation, key, step_of(key_text)))
        return {}; // the key is no solution: the wording asks for something else
    for (const auto &[what, text] : others) {
        const Real v = constant_value(text);
        if (!std::isfinite(v) || std::fabs(v - key) <= 1e-9L * std::max(Real(1), std::fabs(key)))
            continue;
        if (satisfies(relation, v, step_of(text)) && also_right_under(asked, v, key))
            return what + " \"" + utf8(text) + "\" satisfies \"" + utf8(relation) +
                   "\" as well as the key \"" + utf8(key_text) + "\"";
    }
    // A whole root the engine did not hand on (one it dropped, or the second of an equation
    // whose engine finds one): the pupil who finds it is as right.
    if (one_value && relation.find_first_of("<>") == std::string::npos)
        for (int k = -whole_roots_tried; k <= whole_roots_tried; ++k)
            if (k != key && satisfies(relation, k) && also_right_under(asked, k, key))
                return "the root " + std::to_string(k) + " satisfies \"" + utf8(relation) +
                       "\" as well as the key \"" + utf8(key_text) + "\"";
    return {};
}

/// The question as one lower-case line, as the pupil reads it (formulas as they read).
std::string question_line(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    if (!t.content.question.empty())
        return lowered(plain(t.content.question, pictures));
    std::string out;
    for (std::size_t i = 0; i < t.question.size(); ++i) {
        if (t.question[i] == '<') {
            std::size_t end = t.question.find('>', i);
            if (end != std::string::npos) {
                out += ' ';
                i = end;
                continue;
            }
        }
        out += t.question[i];
    }
    return lowered(out);
}

bool holds_word(const std::string &line, const char *word_utf8) {
    return line.find(cp(word_utf8)) != std::string::npos;
}

/// The word at the start of a word of the line: "сколько" but not "несколько".
bool starts_word(const std::string &line, const char *word_utf8) {
    const std::string word = cp(word_utf8);
    for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        const unsigned char before = at > 0 ? static_cast<unsigned char>(line[at - 1]) : ' ';
        if (before < 0x80 && !std::isalpha(before))
            return true;
    }
    return false;
}

/// The give-away the wording makes: the key the only option of the sign or kind it asks for.
std::string only_allowed(const VariantTask &t, const std::vector<std::string> &options) {
    if (t.option_mode != OptionMode::one_letter || t.keyed_options.size() != 1 || options.size() < 3 ||
        is_pair_list(options))
        return {};
    const Asked asked = asked_by(t.question);
    const char *what = asked == Asked::positive       ? "positive"
                       : asked == Asked::negative     ? "negative"
                       : asked == Asked::non_negative ? "non-negative"
                       : asked == Asked::natural      ? "natural"
                       : asked == Asked::non_zero     ? "non-zero"
                                                      : nullptr;
    if (what == nullptr)
        return {};
    auto allowed = [&](Real v) {
        switch (asked) {
        case Asked::positive:
            return v > 0;
        case Asked::negative:
            return v < 0;
        case Asked::non_negative:
            return v >= 0;
        case Asked::natural:
            return v >= 1 && v == std::floor(v);
        case Asked::non_zero:
            return v != 0;
        default:
            return true;
        }
    };
    for (std::size_t k = 0; k < options.size(); ++k) {
        Real v = constant_value(without_blanks(options[k]));
        if (!std::isfinite(v))
            return {};
        if (allowed(v) != (k == t.keyed_options[0]))
            return {};
    }
    return std::string("the key is the only ") + what + " option, and the wording asks for a " + what +
           " one";
}

/// Plural wording ("сумма корней", "оба корня", "все корни", "корни уравнения") over an equation
/// with one real root, a double root or none; empty otherwise.
std::string plural_on_one_root(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    const std::string q = question_line(t, pictures);
    const bool plural = holds_word(q, "корни") || holds_word(q, "оба корня") || holds_word(q, "обоих корн") ||
                        ((holds_word(q, "корней") && !holds_word(q, "если корней") &&
                          !holds_word(q, "корней нет") && !holds_word(q, "нет корней")));
    if (!plural)
        return {};
    const std::string relation = shown_relation(t, pictures);
    if (relation.find_first_of("<>") != std::string::npos)
        return {};
    if (!t.shown_equation.empty() && t.shown_equation.find(';') == std::string::npos) {
        ShownEquation eq = read_shown_equation(t.expression);
        if (!eq.ok() || eq.relation != Relation::equal)
            return {};
        if (eq.poly.degree() == 1)
            return "\"" + utf8(t.shown_equation) + "\" has one root";
        if (eq.poly.degree() == 2) {
            Real a = eq.poly.at(2), b = eq.poly.at(1), c = eq.poly.at(0);
            Real d = b * b - 4 * a * c;
            if (std::fabs(d) <= 1e-9L * std::max(Real(1), b * b))
                return "\"" + utf8(t.shown_equation) + "\" has the double root " +
                       detail::number(-b / (2 * a));
            if (d < 0)
                return "\"" + utf8(t.shown_equation) + "\" has no real root";
        }
        return {};
    }
    if (relation.empty())
        return {};
    // A formula: the roots the engine accepted.
    const Real first = constant_value(without_blanks(t.answer)),
               second = constant_value(without_blanks(t.second_answer));
    if (!std::isfinite(first))
        return {};
    if (!std::isfinite(second) || std::fabs(first - second) <= 1e-9L * std::max(Real(1), std::fabs(first)))
        return "\"" + utf8(relation) + "\" has the one root " + utf8(without_blanks(t.answer));
    return {};
}

/// Zero or a negative number among the options where the question asks a length, a price, a time,
/// a speed, a count of things or a natural number, and the key is positive; a negative one where it
/// asks how many solutions or roots there are (none is a count a pupil may well give).
std::string implausible(const VariantTask &t, const std::vector<PictureFile> &pictures,
                        const std::vector<std::string> &options, bool &asks_quantity) {
    asks_quantity = false;
    const std::string q = question_line(t, pictures);
    const bool about_solutions =
        holds_word(q, "корн") || holds_word(q, "решени") || holds_word(q, "уравнени");
    const bool counts_solutions = about_solutions && (starts_word(q, "сколько") || starts_word(q, "число ") ||
                                                      starts_word(q, "количеств"));
    const bool natural = holds_word(q, "натуральн");
    static const char *const quantities[] = {"сторон", "длин",   "ширин",   "высот", "периметр", "площад",
                                             "радиус", "рубл",   "стоит",   "стоим", "цен",      "минут",
                                             "час",    "секунд", "скорост", "км",    "сколько",  "количеств"};
    if (counts_solutions || natural) {
        asks_quantity = true;
    } else if (!about_solutions) {
        for (const char *word : quantities)
            asks_quantity = asks_quantity || holds_word(q, word);
    }
    if (!asks_quantity || t.option_mode != OptionMode::one_letter || t.keyed_options.size() != 1 ||
        t.keyed_options[0] >= options.size())
        return {};
    const Real key = constant_value(without_blanks(options[t.keyed_options[0]]));
    if (!(key > 0))
        return {};
    const bool zero_allowed = counts_solutions && !natural;
    const char *asked = natural            ? "a natural number"
                        : counts_solutions ? "how many solutions there are"
                                           : "a length, a price, a time, a speed or a count";
    for (std::size_t k = 0; k < options.size(); ++k) {
        Real v = constant_value(without_blanks(options[k]));
        if (std::isfinite(v) && (v < 0 || (v == 0 && !zero_allowed)))
            return std::string("the option ") + static_cast<char>('A' + k) + " \"" +
                   utf8(without_blanks(options[k])) + "\" where the question asks " + asked;
    }
    return {};
}

/// A unit after a number in the wrong form for it, in the question (unit_forms.h).
std::string unit_agreement(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    return detail::unit_disagreement(question_line(t, pictures));
}

/// What is shown written as no one writes it: a term "+ 0" or "- 0", a factor 1 before x ("1x"),
/// two signs in a row ("+-6", "- -6"), a blank inside a bracket ("( 2x", "x )"); empty when there is none.
std::string cosmetic(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    std::vector<std::string> shown = {plain(t.content.expression, pictures),
                                      plain(t.content.question, pictures)};
    if (t.content.expression.empty())
        shown[0] = t.shown_equation;
    for (const Run &run : t.content.question)
        if (run.kind == Run::Kind::formula && run.picture >= 0 &&
            static_cast<std::size_t>(run.picture) < pictures.size())
            shown.push_back(formula_plain(pictures[static_cast<std::size_t>(run.picture)].drawing.formula));
    for (const std::string &raw : shown) {
        const std::string text = without_blanks(raw);
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            const char c = text[i], next = text[i + 1];
            const char after = i + 2 < text.size() ? text[i + 2] : '\0';
            const char before = i > 0 ? text[i - 1] : '\0';
            if ((c == '+' || c == '-') && next == '0' && !is_digit(after) && !detail::is_separator(after) &&
                before != '^' && before != 'e' && before != 'E')
                return "\"" + utf8(std::string(1, c)) + " 0\" in \"" + utf8(raw) + "\"";
            if ((c == '+' && next == '-') || (c == '-' && (next == '+' || next == '-')))
                return "\"" + utf8(text.substr(i, 2)) + "\" in \"" + utf8(raw) + "\"";
            if (c == '1' && (next == 'x' || next == 'X') && !is_digit(before) &&
                !detail::is_separator(before) && before != '^' && before != '/')
                return "\"1x\" in \"" + utf8(raw) + "\"";
        }
        for (std::size_t i = 0; i + 1 < raw.size(); ++i)
            if ((raw[i] == '(' && raw[i + 1] == ' ') || (raw[i] == ' ' && raw[i + 1] == ')'))
                return "a blank inside a bracket in \"" + utf8(raw) + "\"";
    }
    return {};
}

/// "Отметьте": the wording asks the pupil to mark options, which a press without options (and a
/// bank without them) does not show.
std::string marks_options(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    const std::string q = question_line(t, pictures);
    return holds_word(q, "отметьте") || holds_word(q, "отметь ") ? "the wording says \"Отметьте\""
                                                                 : std::string();
}

} // namespace

InstanceFlaws instance_flaws(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    InstanceFlaws flaws;
    const std::vector<std::string> options = option_texts(t, pictures);
    if (t.option_mode != OptionMode::none && t.keyed_options.size() == 1)
        flaws.giveaway = odd_one_out(options, t.keyed_options[0]);
    flaws.ambiguous = misread(t, t.options);
    flaws.trivial = triviality(t, options);
    flaws.also_right = also_right(t, pictures, options);
    if (flaws.giveaway.empty())
        flaws.giveaway = only_allowed(t, options);
    flaws.plural = plural_on_one_root(t, pictures);
    flaws.implausible = implausible(t, pictures, options, flaws.asks_quantity);
    flaws.agreement = unit_agreement(t, pictures);
    flaws.cosmetic = cosmetic(t, pictures);
    flaws.marking = marks_options(t, pictures);
    return flaws;
}

std::string seen_instance(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    std::string seen = plain(t.content.question, pictures) + " | " + plain(t.content.expression, pictures);
    // The raw texts step in only when both contents are empty; if one of them is filled, the other
    // stays blank in the key.
    if (t.content.question.empty() && t.content.expression.empty())
        seen = t.question + " | " + t.expression;
    // Blanks are dropped from the options, so a difference in spacing alone does not make a new
    // instance. Their order does count: the same options shuffled give another key.
    for (const std::string &o : option_texts(t, pictures))
        seen += " | " + without_blanks(o);
    return seen;
}

std::string seen_question(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    std::string seen = plain(t.content.question, pictures) + " | " + plain(t.content.expression, pictures);
    if (t.content.question.empty() && t.content.expression.empty())
        seen = t.question + " | " + t.expression;
    return without_blanks(seen);
}

int QualityRules::fewest_distinct(int runs) {
    // The demand grows with the runs up to a ceiling: 50 runs ask for 5 distinct instances, 200 or
    // more for 20. Below 10 runs it is 0 and cannot warn.
    return std::min(20, runs / 10);
}

void TaskQuality::add(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    ++runs_;
    std::string seen = seen_instance(t, pictures);
    std::string question = seen_question(t, pictures);
    auto [at, first] = seen_.try_emplace(question, 0, seen);
    ++at->second.first;
    if (runs_ <= QualityRules::class_size)
        class_questions_.insert(question);
    InstanceFlaws flaws = instance_flaws(t, pictures);
    auto note = [&](Flaw &f, const std::string &what) {
        if (what.empty())
            return;
        if (f.count++ == 0) {
            f.first = what;
            f.example = utf8(seen);
        }
    };
    note(giveaway_, flaws.giveaway);
    note(ambiguous_, flaws.ambiguous);
    note(trivial_, flaws.trivial);
    note(also_right_, flaws.also_right);
    note(plural_, flaws.plural);
    note(implausible_, flaws.implausible);
    note(agreement_, flaws.agreement);
    note(cosmetic_, flaws.cosmetic);
    note(marking_, flaws.marking);
    if (flaws.asks_quantity) {
        // A zero or negative option is implausible only where the answer is positive in every run.
        Real key = undefined_key;
        if (t.option_mode == OptionMode::one_letter && t.keyed_options.size() == 1 &&
            t.keyed_options[0] < t.options.size())
            key = constant_value(without_blanks(option_texts(t, pictures)[t.keyed_options[0]]));
        else
            key = constant_value(without_blanks(t.answer));
        keys_positive_ = keys_positive_ && key > 0;
    }
}

double TaskQuality::top_share() const {
    int top = 0;
    for (const auto &[question, seen] : seen_)
        top = std::max(top, seen.first);
    return runs_ > 0 ? static_cast<double>(top) / runs_ : 0;
}

namespace {
std::string one_decimal(double v) {
    const long tenths = static_cast<long>(std::floor(v * 10)); // 24.96 is not yet 25
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}
} // namespace

double TaskQuality::expected_in_a_class() const {
    if (runs_ == 0)
        return 0;
    double expected = 0;
    for (const auto &[question, seen] : seen_)
        expected += 1 - std::pow(1 - static_cast<double>(seen.first) / runs_, QualityRules::class_size);
    return expected;
}

std::string TaskQuality::class_note() const {
    if (runs_ < QualityRules::class_size)
        return {};
    const double expected = expected_in_a_class();
    if (expected >= QualityRules::fewest_in_a_class)
        return {};
    // Equally likely questions: about 78 give a class of 30 25 distinct ones on average.
    int wanted = QualityRules::fewest_in_a_class;
    while (wanted * (1 - std::pow(1 - 1.0 / wanted, QualityRules::class_size)) <
           QualityRules::fewest_in_a_class)
        ++wanted;
    std::string note = "a class of " + std::to_string(QualityRules::class_size) + " gets about " +
                       one_decimal(expected) + " distinct questions (" +
                       std::to_string(QualityRules::fewest_in_a_class) + " or more wanted; the first " +
                       std::to_string(QualityRules::class_size) + " runs asked " +
                       std::to_string(in_a_class()) + "): ";
    if (runs_ >= QualityRules::runs_per_question_for_all * distinct())
        note += "its ranges give at most " + std::to_string(distinct()) + " distinct questions (" +
                std::to_string(runs_) + " runs met no more)";
    else
        note += "its ranges gave " + std::to_string(distinct()) + " distinct questions in " +
                std::to_string(runs_) + " runs";
    if (top_share() > 3.0 / distinct())
        note += ", and some far more often than others (the most frequent in " +
                std::to_string(static_cast<int>(std::lround(100 * top_share()))) + "%)";
    note += "; a class needs some " + std::to_string(wanted) +
            " about equally likely: widen the ranges where the task allows, or accept that pupils share "
            "questions";
    return note;
}

std::vector<QualityFinding> TaskQuality::findings() const {
    std::vector<QualityFinding> out;
    auto percent = [&](int count) {
        return std::to_string(static_cast<int>(std::lround(100.0 * count / runs_))) + "%";
    };
    const int fewest = QualityRules::fewest_distinct(runs_);
    const double top = top_share();
    const bool whole_class = runs_ >= QualityRules::class_size;
    if (distinct() < fewest || (whole_class && top > QualityRules::top_share)) {
        std::string most;
        int top_count = 0;
        for (const auto &[question, seen] : seen_)
            if (seen.first > top_count) {
                top_count = seen.first;
                most = seen.second;
            }
        std::string detail = std::to_string(distinct()) + " distinct questions in " + std::to_string(runs_) +
                             " runs (fewer than " + std::to_string(fewest) + " warn), the most frequent in " +
                             percent(top_count) + " of them (above 10% warns)";
        if (whole_class)
            detail += ", " + std::to_string(in_a_class()) + " in the first " +
                      std::to_string(QualityRules::class_size);
        out.push_back({"few distinct instances", detail, utf8(most)});
    }
    auto flaw = [&](const Flaw &f, const char *what, double share) {
        if (f.count > 0 && f.count > share * runs_)
            out.push_back({what,
                           "in " + std::to_string(f.count) + " of " + std::to_string(runs_) + " runs (" +
                               percent(f.count) + "), e.g. " + f.first,
                           f.example});
    };
    flaw(giveaway_, "giveaway options", QualityRules::giveaway_share);
    flaw(ambiguous_, "ambiguous options", 0);
    flaw(trivial_, "trivial instances", QualityRules::trivial_share);
    flaw(also_right_, "another answer is also right", 0);
    flaw(plural_, "plural wording on a single root", 0);
    if (keys_positive_)
        flaw(implausible_, "implausible options", 0);
    flaw(agreement_, "unit number agreement", 0);
    flaw(cosmetic_, "cosmetics in what is shown", 0);
    flaw(marking_, "\"Отметьте\" without options", 0);
    return out;
}

} // namespace varitask::checks
