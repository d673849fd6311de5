#include "variants/asked_answer.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/number_text.h"
#include "variants/answer_flag.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace varitask {
namespace {

constexpr int largest_denominator = 100;

/// The number text with its sign blank: "- 9" (the negative root of a pure quadratic) is "-9".
std::string number_text(const std::string &text) {
    std::string digits = without_blanks(text);
    return digits[0] == '-' ? digits : " " + digits;
}

bool is_number(const std::string &text) {
    std::string digits = without_blanks(text);
    return !digits.empty() && is_number_text(digits);
}

double value_of(const std::string &text) {
    return text_to_number(without_blanks(text));
}

/// A number text that is not whole: a decimal point, or a small value's negative exponent.
bool has_decimals(const std::string &text) {
    return text.find('.') != std::string::npos || text.find("E-") != std::string::npos;
}

std::string signed_text(double value, const std::string &magnitude) {
    return (value < 0 ? "-" : " ") + magnitude;
}

/// How far the accepted text may be from the exact value: precision "n" cuts after five decimals.
double tolerance(Precision p) {
    return p == Precision::cut5 ? 1.000001e-5 : 1e-9;
}

/// The common fraction p/q (q up to 100) the value is, if it is one.
std::optional<Exact> as_fraction(double v, double tol) {
    for (int q = 2; q <= largest_denominator; ++q) {
        double p = std::round(v * q);
        if (std::fabs(v - p / q) < tol)
            return Exact{signed_text(p, std::to_string(static_cast<long long>(std::fabs(p))) + "/" +
                                            std::to_string(q)),
                         p / q};
    }
    return std::nullopt;
}

/// The square root of a whole number that is no square, if the value is one.
std::optional<Exact> as_root(double v, double tol) {
    double n = std::round(v * v);
    double root = std::sqrt(n);
    // The number under the root is written whole: one too large for that is no root form.
    if (n < 2 || n > 1e15 || root == std::floor(root) || std::fabs(std::fabs(v) - root) >= tol)
        return std::nullopt;
    return Exact{signed_text(v, "sqrt(" + std::to_string(static_cast<long long>(n)) + ")"),
                 v < 0 ? -root : root};
}

/// Which exact forms a number of the answer may take.
struct ExactForms {
    bool fraction = false, root = false;
};

Exact exact(const std::string &accepted, ExactForms forms, Precision p) {
    Exact e{number_text(accepted), value_of(accepted)};
    if (!has_decimals(e.text))
        return e;
    std::optional<Exact> exact_form;
    // A root first: a fraction of a denominator up to 100 lies this close to many a cut root.
    if (forms.root)
        exact_form = as_root(e.value, tolerance(p));
    if (!exact_form && forms.fraction)
        exact_form = as_fraction(e.value, tolerance(p));
    return exact_form ? *exact_form : e;
}

// ---- the wording, windows-1251

unsigned char byte(char c) {
    return static_cast<unsigned char>(c);
}

bool is_letter(char c) {
    unsigned char b = byte(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b >= 0xC0 || b == 0xA8 || b == 0xB8;
}

char lower(char c) {
    unsigned char b = byte(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
        return static_cast<char>(b + 0x20);
    return b == 0xA8 ? static_cast<char>(0xB8) : c;
}

/// The question as one lower-case line of words: tags and entities become blanks.
std::string wording(const std::string &html) {
    std::string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        std::size_t end = std::string::npos;
        if (html[i] == '<')
            end = html.find('>', i);
        else if (html[i] == '&')
            end = html.find(';', i);
        if (end != std::string::npos && (html[i] == '<' || end - i <= 10)) {
            out += ' ';
            i = end;
        } else {
            out += lower(html[i]);
        }
    }
    return out;
}

/// The word that starts at or after `from`; `from` moves past it.
std::string next_word(const std::string &text, std::size_t &from) {
    while (from < text.size() && !is_letter(text[from]))
        ++from;
    std::size_t start = from;
    while (from < text.size() && is_letter(text[from]))
        ++from;
    return text.substr(start, from - start);
}

bool starts_with(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// Words that name one of two roots, and the word that names the other one.
struct Opposite {
    const char *stem, *other;
};
const Opposite opposites[] = {
    {"наибольш", "наименьш"}, {"наименьш", "наибольш"},       {"больш", "меньш"},
    {"меньш", "больш"},       {"положительн", "отрицательн"}, {"отрицательн", "положительн"}};

bool is_order_word(const std::string &word) {
    for (const Opposite &o : opposites)
        if (starts_with(word, cp(o.stem)))
            return true;
    return false;
}

std::string opposite_word(const std::string &word) {
    for (const Opposite &o : opposites) {
        std::string stem = cp(o.stem);
        if (starts_with(word, stem))
            return cp(o.other) + word.substr(stem.size());
    }
    return {};
}

/// How the wording orders two roots: "сначала больший, затем меньший" gives both words; "сначала
/// больший." the first and its opposite. Empty when the wording fixes no order of roots.
std::vector<std::string> order_words(const std::string &question) {
    const std::string text = wording(question);
    std::size_t at = text.find(cp("сначала"));
    if (at == std::string::npos)
        return {};
    at += cp("сначала").size();
    std::string first = next_word(text, at);
    if (first.empty())
        return {};
    std::size_t sentence_end = text.find_first_of(".!?", at);
    std::string second;
    for (const char *then : {"затем", "потом"}) {
        std::size_t t = text.find(cp(then), at);
        if (t != std::string::npos && t < sentence_end) {
            t += cp(then).size();
            second = next_word(text, t);
            break;
        }
    }
    if (!is_order_word(first) && !is_order_word(second))
        return {}; // "сначала" in another sense
    return {first, second.empty() ? opposite_word(first) : second};
}

/// Which of two values a word names (0 or 1), if it names one of them.
std::optional<int> named(const std::string &word, double v0, double v1) {
    auto one = [](bool first, bool second) -> std::optional<int> {
        if (first == second)
            return std::nullopt;
        return first ? 0 : 1;
    };
    if (starts_with(word, cp("наибольш")) || starts_with(word, cp("больш")))
        return one(v0 > v1, v1 > v0);
    if (starts_with(word, cp("наименьш")) || starts_with(word, cp("меньш")))
        return one(v0 < v1, v1 < v0);
    if (starts_with(word, cp("положительн")))
        return one(v0 > 0, v1 > 0);
    if (starts_with(word, cp("отрицательн")))
        return one(v0 < 0, v1 < 0);
    return std::nullopt;
}

/// Both roots, in the order the wording asks for them, or either order.
AskedAnswer two_roots(const std::string &question, Exact answer, Exact second) {
    AskedAnswer a;
    std::vector<std::string> words = order_words(question);
    if (words.empty()) {
        a.kind = AskedAnswer::Kind::any_order;
        a.values = {answer, second};
        return a;
    }
    a.kind = AskedAnswer::Kind::ordered;
    a.labels = words;
    std::optional<int> first = named(words[0], answer.value, second.value);
    if (!first) {
        std::optional<int> last = named(words[1], answer.value, second.value);
        if (last)
            first = 1 - *last;
    }
    a.values =
        first.value_or(0) == 0 ? std::vector<Exact>{answer, second} : std::vector<Exact>{second, answer};
    return a;
}

/// The solutions of a system as the pair option shows them: (x1; y1) from parts 1 and 2, and
/// (x2; y2) from part 1's second answer and part 3.
std::vector<std::string> pair_texts(const SystemRoots &r) {
    std::vector<std::string> texts;
    if (is_number(r[1][1]) && is_number(r[1][2]))
        texts = {r[1][1], r[1][2]};
    if (!texts.empty() && is_number(r[2][1]) && is_number(r[1][3]))
        texts.insert(texts.end(), {r[2][1], r[1][3]});
    return texts;
}

/// True when the wording shows no unknown: no x or y stands in it as a letter of its own. A word
/// problem whose system the pupil never sees asks for the values it names, not for x and y.
bool shows_no_unknown(const std::string &question) {
    const std::string text = wording(question);
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] == 'x' || text[i] == 'y') && (i == 0 || !is_letter(text[i - 1])) &&
            (i + 1 == text.size() || !is_letter(text[i + 1])))
            return false;
    return true;
}

/// The two solutions (a; b) and (b; a) of a system: one answer of two values.
bool symmetric(const std::vector<Exact> &pairs) {
    auto same = [](const Exact &p, const Exact &q) {
        return std::fabs(p.value - q.value) <= 1e-9 * std::max(1.0, std::fabs(p.value));
    };
    return pairs.size() == 4 && same(pairs[0], pairs[3]) && same(pairs[1], pairs[2]);
}

Precision precision_of(const std::string &flag, int &decimals) {
    decimals = 0;
    if (flag == "n")
        return Precision::cut5;
    if (flag == "c")
        return Precision::whole;
    decimals = std::max(static_cast<int>(text_to_number(flag)), 0); // an empty flag counts as 0
    return decimals > 0 ? Precision::decimals : Precision::whole;
}

} // namespace

AskedAnswer asked_answer(const AskedInputs &in) {
    using Kind = AskedAnswer::Kind;
    const FlagMeaning meaning = answer_flag(in.answer_flag);
    const std::string &answer = in.answer.answer, &second = in.answer.second;
    AskedAnswer a;
    std::vector<std::string> pairs =
        meaning.form == AnswerForm::pairs ? pair_texts(in.roots) : std::vector<std::string>{};
    if (answer == no_solution() || answer == any_number() || (pairs.empty() && !is_number(answer))) {
        a.kind = answer == no_solution()  ? Kind::no_solution
                 : answer == any_number() ? Kind::any_number
                                          : Kind::text;
        if (a.kind == Kind::text)
            a.text = answer;
        return a;
    }

    a.precision = precision_of(in.precision, a.decimals);
    const bool asks_fraction = wording(in.question).find(cp("обыкновенной дроб")) != std::string::npos;
    ExactForms forms;
    forms.fraction = meaning.exact || asks_fraction;
    forms.root = meaning.exact && !asks_fraction;
    auto number = [&](const std::string &text) { return exact(text, forms, a.precision); };

    if (!pairs.empty()) {
        a.kind = pairs.size() == 2 ? Kind::pair : Kind::pairs;
        for (const std::string &t : pairs)
            a.values.push_back(number(t));
        if (symmetric(a.values) && shows_no_unknown(in.question)) {
            // "Найдите стороны прямоугольника": the two sides, the smaller first, named so.
            a.kind = Kind::ordered;
            a.values.resize(2);
            if (a.values[1].value < a.values[0].value)
                std::swap(a.values[0], a.values[1]);
            a.labels = {cp("меньшее значение"), cp("большее значение")};
        }
    } else if (meaning.form == AnswerForm::both_roots && is_number(second) &&
               value_of(second) != value_of(answer)) {
        AskedAnswer both = two_roots(in.question, number(answer), number(second));
        a.kind = both.kind;
        a.values = both.values;
        a.labels = both.labels;
    } else {
        a.kind = Kind::value;
        a.values = {number(answer)};
    }
    return a;
}

std::string asked_answer_text(const AskedAnswer &a) {
    auto shown = [](const Exact &e) {
        std::size_t first = e.text.find_first_not_of(' ');
        return tochka(first == std::string::npos ? "" : e.text.substr(first));
    };
    std::string out;
    switch (a.kind) {
    case AskedAnswer::Kind::no_solution:
        return no_solution();
    case AskedAnswer::Kind::any_number:
        return any_number();
    case AskedAnswer::Kind::text:
        return a.text;
    case AskedAnswer::Kind::pair:
    case AskedAnswer::Kind::pairs:
        for (std::size_t i = 0; i + 1 < a.values.size(); i += 2)
            out += (i > 0 ? "), (" : "(") + shown(a.values[i]) + "; " + shown(a.values[i + 1]);
        return out.empty() ? out : out + ")";
    default:
        for (const Exact &e : a.values)
            out += (out.empty() ? "" : "; ") + shown(e);
        return out;
    }
}

} // namespace varitask
