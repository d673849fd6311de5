#include "checks/quality.h"

#include "checks/shown_equation.h"
#include "checks/shown_text.h"
#include "core/cp1251.h"

#include <algorithm>
#include <cmath>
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

std::string without_blanks(const std::string &text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\xA0')
            out += c;
    return out;
}

/// The options as the pupil reads them: the content where the press left it, else the texts.
std::vector<std::string> option_texts(const VariantTask &t, const std::vector<PictureFile> &pictures) {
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
    const std::string t = without_blanks(text);
    for (std::size_t i = 0; i < t.size();) {
        if (!is_digit(t[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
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
    if (t.find('/') != std::string::npos)
        return "a common fraction";
    if (t.find(',') != std::string::npos || t.find('.') != std::string::npos)
        return "a decimal";
    return "a whole number";
}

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

std::optional<std::string> sign_of(const std::string &o) {
    std::vector<std::string> n = numbers_in(o);
    if (n.empty())
        return std::nullopt;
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
                                            {"the second number of the pair", second_number}};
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
    const bool two_roots = t.option_mode == OptionMode::two_letters || t.asked.kind == AskedAnswer::Kind::ordered ||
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
        std::size_t a = slash;
        while (a > 0 && is_digit(t[a - 1]))
            --a;
        std::size_t b = slash + 1;
        while (b < t.size() && is_digit(t[b]))
            ++b;
        if (a == slash || b == slash + 1 || (a > 0 && (t[a - 1] == ',' || t[a - 1] == '.')) ||
            (b < t.size() && (t[b] == ',' || t[b] == '.')))
            continue;
        long long num = std::stoll(t.substr(a, std::min<std::size_t>(slash - a, 15)));
        long long den = std::stoll(t.substr(slash + 1, std::min<std::size_t>(b - slash - 1, 15)));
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
        if (start == 0 || equation[start - 1] != '^')
            values.push_back(std::fabs(detail::digits_value(equation.substr(start, i - start))));
    }
    return values;
}

/// Why the instance asks nothing, or empty.
std::string triviality(const VariantTask &t, const std::vector<std::string> &options) {
    if (!t.shown_equation.empty() && t.shown_equation.find(';') == std::string::npos) {
        if (t.shown_equation.find('x') == std::string::npos &&
            t.shown_equation.find('X') == std::string::npos)
            return "the expression \"" + utf8(t.shown_equation) + "\" has no unknown left";
        ShownEquation eq = read_shown_equation(t.expression);
        if (eq.ok() && eq.relation == Relation::equal && eq.poly.degree() == 1) {
            // An equation that shows no number but its own solution (and zeros and ones) is
            // solved by reading it: "x/5=1", "x-7=0".
            Real root = -eq.poly.at(0) / eq.poly.at(1);
            std::vector<Real> shown = shown_numbers(t.shown_equation);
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

} // namespace

InstanceFlaws instance_flaws(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    InstanceFlaws flaws;
    const std::vector<std::string> options = option_texts(t, pictures);
    if (t.option_mode != OptionMode::none && t.keyed_options.size() == 1)
        flaws.giveaway = odd_one_out(options, t.keyed_options[0]);
    flaws.ambiguous = misread(t, t.options);
    flaws.trivial = triviality(t, options);
    return flaws;
}

std::string seen_instance(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    std::string seen = plain(t.content.question, pictures) + " | " + plain(t.content.expression, pictures);
    if (t.content.question.empty() && t.content.expression.empty())
        seen = t.question + " | " + t.expression;
    for (const std::string &o : option_texts(t, pictures))
        seen += " | " + without_blanks(o);
    return seen;
}

int QualityRules::fewest_distinct(int runs) {
    return std::min(20, runs / 10);
}

void TaskQuality::add(const VariantTask &t, const std::vector<PictureFile> &pictures) {
    ++runs_;
    std::string seen = seen_instance(t, pictures);
    ++seen_[seen];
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
}

double TaskQuality::top_share() const {
    int top = 0;
    for (const auto &[seen, count] : seen_)
        top = std::max(top, count);
    return runs_ > 0 ? static_cast<double>(top) / runs_ : 0;
}

std::vector<QualityFinding> TaskQuality::findings() const {
    std::vector<QualityFinding> out;
    auto percent = [&](int count) {
        return std::to_string(static_cast<int>(std::lround(100.0 * count / runs_))) + "%";
    };
    const int fewest = QualityRules::fewest_distinct(runs_);
    const double top = top_share();
    if (distinct() < fewest || (runs_ >= 30 && top > QualityRules::top_share)) {
        std::string most;
        int top_count = 0;
        for (const auto &[seen, count] : seen_)
            if (count > top_count) {
                top_count = count;
                most = seen;
            }
        out.push_back({"few distinct instances",
                       std::to_string(distinct()) + " distinct in " + std::to_string(runs_) +
                           " runs (fewer than " + std::to_string(fewest) + " warn), the most frequent in " +
                           percent(top_count) + " of them (above 10% warns)",
                       utf8(most)});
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
    return out;
}

} // namespace varitask::checks
