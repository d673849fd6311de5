#include "shipped_task.h"

#include "core/cp1251.h"
#include "variants/asked_answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <numeric>
#include <sstream>

namespace varitask {
namespace {

using Kind = AskedAnswer::Kind;

const char *kind_name(Kind k) {
    static const char *const names[] = {"value", "ordered",     "any_order",  "pair",
                                        "pairs", "no_solution", "any_number", "text"};
    return names[static_cast<int>(k)];
}

const std::uint64_t seeds[] = {1, 17, 123, 4242, 98765, 31337};

/// The numbers a pupil reads in a text, in order: the heading "Задание № 1" and exponents left
/// out, a decimal comma read as a point, a number after a "-" (blanks between them) negative.
std::vector<double> numbers_read(const std::string &html) {
    std::string text = html;
    if (std::size_t br = text.find("<br>"); text.compare(0, 3, cp("Зад")) == 0 && br != std::string::npos)
        text.erase(0, br + 4);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 5, "<sup>") == 0) {
            i = text.find("</sup>", i) + 5;
        } else if (text[i] == '<') {
            i = text.find('>', i);
            plain += ' ';
        } else if (text[i] == '^') {
            while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                ++i;
        } else {
            plain += text[i];
        }
    }
    std::vector<double> out;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(plain[i])))
            continue;
        std::size_t end = i;
        std::string digits;
        while (end < plain.size() && (std::isdigit(static_cast<unsigned char>(plain[end])) ||
                                      ((plain[end] == ',' || plain[end] == '.') && end + 1 < plain.size() &&
                                       std::isdigit(static_cast<unsigned char>(plain[end + 1]))))) {
            digits += plain[end] == ',' ? '.' : plain[end];
            ++end;
        }
        std::size_t before = i;
        while (before > 0 && plain[before - 1] == ' ')
            --before;
        double v = std::stod(digits);
        out.push_back(before > 0 && plain[before - 1] == '-' ? -v : v);
        i = end - 1;
    }
    return out;
}

/// The real roots of a x^2 + b x + c, ascending, each once.
std::vector<double> roots_of(double a, double b, double c) {
    if (a == 0)
        return b == 0 ? std::vector<double>{} : std::vector<double>{-c / b};
    double d = b * b - 4 * a * c;
    if (d < 0)
        return {};
    double r1 = (-b - std::sqrt(d)) / (2 * a), r2 = (-b + std::sqrt(d)) / (2 * a);
    if (r1 > r2)
        std::swap(r1, r2);
    return d == 0 ? std::vector<double>{r1} : std::vector<double>{r1, r2};
}

/// What the question asks of one built instance.
struct Expected {
    Kind kind;
    std::vector<double> values;           ///< in the asked order (pairs: x1, y1, x2, y2)
    std::vector<std::string> labels = {}; ///< UTF-8
    std::string text = {};                ///< UTF-8 exact form of a single value, when it has one
};

struct Instance {
    const testing::ShippedTask &task;
    std::vector<double> n;     ///< the numbers of the question
    std::vector<double> roots; ///< the real roots of the normal form the engine solved
    std::vector<double> factor(int row) const { return numbers_read(task.state.factor_table[row][1]); }
};

Expected one(double v) {
    return {Kind::value, {v}};
}

/// Both roots of a two-letter task: larger first.
Expected larger_then_smaller(const std::vector<double> &r) {
    if (r.size() == 1)
        return one(r[0]);
    return {Kind::ordered, {r[1], r[0]}, {"больший", "меньший"}};
}

/// The solutions (x; y) of a system, both orders of the pairs allowed: sorted by x.
Expected pairs_of(std::vector<std::pair<double, double>> p) {
    std::sort(p.begin(), p.end());
    Expected e{p.size() == 1 ? Kind::pair : Kind::pairs, {}};
    for (auto [x, y] : p)
        e.values.insert(e.values.end(), {x, y});
    return e;
}

struct Case {
    const char *block;
    int task;
    bool no_options;
    std::function<Expected(const Instance &)> asks;
};

const Case cases[] = {
    // "В ответе укажите меньший корень": the smaller root, also without options.
    {"kvadratnye.zbk", 1, false, [](const Instance &i) { return one(i.roots.front()); }},
    {"kvadratnye.zbk", 1, true, [](const Instance &i) { return one(i.roots.front()); }},
    // "Отметьте оба его корня: сначала больший, затем меньший."
    {"kvadratnye.zbk", 2, false, [](const Instance &i) { return larger_then_smaller(i.roots); }},
    {"kvadratnye.zbk", 2, true, [](const Instance &i) { return larger_then_smaller(i.roots); }},
    // "Укажите его неотрицательный корень или «нет решения»": a x^2 = c.
    {"kvadratnye.zbk", 5, false,
     [](const Instance &i) {
         double q = i.n[1] / i.n[0];
         return q < 0 ? Expected{Kind::no_solution, {}} : one(std::sqrt(q));
     }},
    {"kvadratnye.zbk", 8, false, [](const Instance &i) { return one(i.roots.front() + i.roots.back()); }},
    // "Не решая уравнения, найдите сумму его корней": Vieta, a double root counted twice.
    {"kvadratnye.zbk", 9, false, [](const Instance &i) { return one(-i.task.kof1 / i.task.kof2); }},
    // x^2 + p x + q = 0 in the question.
    {"kvadratnye.zbk", 11, false,
     [](const Instance &i) { return larger_then_smaller(roots_of(1, i.n[0], i.n[1])); }},
    {"kvadratnye.zbk", 12, false,
     [](const Instance &i) {
         std::vector<double> r = roots_of(1, i.n[0], i.n[1]);
         return Expected{Kind::ordered, {r[1], r[0]}, {"положительный", "отрицательный"}};
     }},
    // "наибольший корень ..., принадлежащий отрезку [2; 6]"
    {"kvadratnye.zbk", 14, false,
     [](const Instance &i) {
         double best = -1e9;
         for (double r : roots_of(1, i.n[0], i.n[1]))
             if (r >= i.n[3] && r <= i.n[4])
                 best = std::max(best, r);
         return one(best);
     }},
    // a x + c = a x + f: no root, or every x.
    {"lineinye.zbk", 7, false,
     [](const Instance &i) {
         return Expected{i.n[1] == i.n[3] ? Kind::any_number : Kind::no_solution, {}};
     }},
    // "Ответ запишите обыкновенной дробью": a x = b, the fraction b/a in lowest terms.
    {"lineinye.zbk", 11, false,
     [](const Instance &i) {
         long a = std::lround(i.n[0]), b = std::lround(i.n[1]);
         long g = std::gcd(a, b);
         return Expected{
             Kind::value, {double(b) / a}, {}, std::to_string(b / g) + "/" + std::to_string(a / g)};
     }},
    // x^2 = n, its positive root: no terminating decimal.
    {"korni.zbk", 10, false,
     [](const Instance &i) {
         return Expected{
             Kind::value, {std::sqrt(i.n[0])}, {}, "sqrt(" + std::to_string(std::lround(i.n[0])) + ")"};
     }},
    // sqrt(x+a) = x+b, "Если корней несколько, укажите больший": a root of (x+b)^2 = x+a with x+b >= 0.
    {"korni.zbk", 6, true,
     [](const Instance &i) {
         double a = i.factor(1)[0], b = i.factor(2)[0];
         double best = -1e9;
         for (double r : roots_of(1, 2 * b - 1, b * b - a))
             if (r + b >= 0)
                 best = std::max(best, r);
         return one(best);
     }},
    // sqrt(p x + q) = x, "Найдите корень": the root of x^2 = p x + q that is not negative.
    {"korni.zbk", 7, true,
     [](const Instance &i) {
         std::vector<double> f = i.factor(1);
         return one(roots_of(1, -f[0], -f[1]).back());
     }},
    // (x^2 + c)/x = a, "сначала больший".
    {"drobnye.zbk", 7, false,
     [](const Instance &i) { return larger_then_smaller(roots_of(1, -i.factor(2)[0], i.factor(1)[0])); }},
    {"neravenstva.zbk", 9, false,
     [](const Instance &i) {
         std::vector<double> r = roots_of(1, i.n[0], i.n[1]);
         double count = 0;
         for (double k = std::floor(r[0]) + 1; k < r[1]; ++k)
             ++count;
         return one(count);
     }},
    // x + y = s, x - y = d.
    {"sistemy.zbk", 1, false,
     [](const Instance &i) {
         return pairs_of({{(i.n[0] + i.n[1]) / 2, (i.n[0] - i.n[1]) / 2}});
     }},
    // a x + y = s, x - y = d: "В ответе укажите значение y".
    {"sistemy.zbk", 2, false,
     [](const Instance &i) {
         double x = (i.n[1] + i.n[2]) / (i.n[0] + 1);
         return one(x - i.n[2]);
     }},
    // x + y = s, x y = p.
    {"sistemy.zbk", 3, false,
     [](const Instance &i) {
         std::vector<double> r = roots_of(1, -i.n[0], i.n[1]);
         return pairs_of({{r[0], r[1]}, {r[1], r[0]}});
     }},
    // y = x^2, y = k x + m.
    {"sistemy.zbk", 4, false,
     [](const Instance &i) {
         std::vector<double> r = roots_of(1, -i.n[0], -i.n[1]);
         return pairs_of({{r[0], r[0] * r[0]}, {r[1], r[1] * r[1]}});
     }},
    // "Найдите координаты точки пересечения прямых y = k1 x + m1 и y = k2 x + m2."
    {"sistemy.zbk", 6, false,
     [](const Instance &i) {
         double x = (i.n[3] - i.n[1]) / (i.n[0] - i.n[2]);
         return pairs_of({{x, i.n[0] * x + i.n[1]}});
     }},
    // "Сумма двух чисел равна s, а их разность равна d. Найдите меньшее из этих чисел."
    {"sistemy.zbk", 7, false, [](const Instance &i) { return one((i.n[0] - i.n[1]) / 2); }},
    // "Периметр прямоугольника равен P см, а его площадь равна S см^2. Найдите стороны.": the
    // pupil sees no x or y, and (a; b), (b; a) are the two sides, the smaller first.
    {"sistemy.zbk", 8, false,
     [](const Instance &i) {
         std::vector<double> r = roots_of(1, -i.n[0] / 2, i.n[1]);
         double a = r.front(), b = r.back();
         return Expected{
             Kind::ordered, {std::min(a, b), std::max(a, b)}, {"меньшее значение", "большее значение"}};
     }},
    {"sistemy.zbk", 8, true,
     [](const Instance &i) {
         std::vector<double> r = roots_of(1, -i.n[0] / 2, i.n[1]);
         double a = r.front(), b = r.back();
         return Expected{
             Kind::ordered, {std::min(a, b), std::max(a, b)}, {"меньшее значение", "большее значение"}};
     }},
    // "За k тетради и одну ручку заплатили A рублей, а за одну тетрадь и одну ручку — B рублей."
    {"sistemy.zbk", 10, false,
     [](const Instance &i) { return one(i.n[2] - (i.n[1] - i.n[2]) / (i.n[0] - 1)); }},
    {"zadachi.zbk", 3, false, [](const Instance &i) { return one(std::sqrt(i.n[0])); }},
    {"zadachi.zbk", 10, false, [](const Instance &i) { return one(1 / (1 / i.n[0] + 1 / i.n[1])); }},
};

AskedInputs inputs_of(const testing::ShippedTask &t) {
    return {t.record.type.answer, t.record.type.precision, t.accepted.answer, t.accepted.roots, t.question};
}

std::string trimmed(const std::string &text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

TEST(AskedAnswer, IsWhatTheQuestionOfAShippedTaskAsks) {
    for (const Case &c : cases) {
        for (std::uint64_t seed : seeds) {
            testing::ShippedTask t = testing::build_shipped_task(c.block, c.task, seed, c.no_options);
            SCOPED_TRACE(std::string(c.block) + " task " + std::to_string(c.task) +
                         (c.no_options ? " no options" : "") + " seed " + std::to_string(seed) + ": " +
                         to_utf8(t.question));
            Instance instance{t, numbers_read(t.question), roots_of(t.kof2, t.kof1, t.kof0)};
            Expected e = c.asks(instance);
            AskedAnswer a = asked_answer(inputs_of(t));
            ASSERT_EQ(kind_name(a.kind), std::string(kind_name(e.kind)));
            std::vector<double> got;
            for (const Exact &x : a.values)
                got.push_back(x.value);
            if (e.kind == Kind::pairs && got.size() == 4 &&
                std::make_pair(got[0], got[1]) > std::make_pair(got[2], got[3]))
                got = {got[2], got[3], got[0], got[1]}; // the pairs of a system come in any order
            ASSERT_EQ(got.size(), e.values.size());
            double tolerance = t.record.type.precision == "n" && e.text.empty() ? 1e-5 : 1e-9;
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], e.values[k], tolerance) << "value " << k;
            std::vector<std::string> labels;
            for (const std::string &l : a.labels)
                labels.push_back(to_utf8(l));
            EXPECT_EQ(labels, e.labels);
            if (!e.text.empty()) {
                EXPECT_EQ(trimmed(to_utf8(a.values[0].text)), e.text);
            }
        }
    }
}

/// Every task a variant writes, and the kinds its wording asks: V value, O two roots in order, X in
/// either order, P one pair, Q pairs, N "нет решения", A "любое число", T a text; "-" is a kind for
/// the preview only.
const std::pair<const char *, const char *> kinds_of_blocks[] = {
    {"drobnye.zbk", "V V V V V V VO V"},
    {"korni.zbk", "V V V V V V V V VN V"},
    {"kvadratnye.zbk", "V VO V V VN V V V V V VO VO V V V"},
    {"lineinye.zbk", "V V V V V V NA V V V V"},
    {"neravenstva.zbk", "- - - V V V V V V V V V"},
    {"primer.zbk", "V V V V V P V V -"},
    {"sistemy.zbk", "P V Q Q Q P V O P V"},
    {"zadachi.zbk", "V V V V V V V V V V V V"},
};

char letter_of(Kind k) {
    return "VOXPQNAT"[static_cast<int>(k)];
}

TEST(AskedAnswer, EveryShippedTaskAsksItsKind) {
    for (auto [block, letters] : kinds_of_blocks) {
        std::vector<std::string> tasks;
        std::istringstream words(letters);
        for (std::string word; words >> word;)
            tasks.push_back(word);
        for (std::size_t k = 0; k < tasks.size(); ++k) {
            if (tasks[k] == "-")
                continue; // a kind for the preview only
            for (bool no_options : {false, true}) {
                for (std::uint64_t seed : seeds) {
                    SCOPED_TRACE(std::string(block) + " task " + std::to_string(k + 1) + " seed " +
                                 std::to_string(seed));
                    testing::ShippedTask t =
                        testing::build_shipped_task(block, static_cast<int>(k) + 1, seed, no_options);
                    AskedAnswer a = asked_answer(inputs_of(t));
                    EXPECT_NE(tasks[k].find(letter_of(a.kind)), std::string::npos) << kind_name(a.kind);
                    EXPECT_FALSE(asked_answer_text(a).empty());
                }
            }
        }
    }
}

Answer answer_of(const char *answer, const char *second = "") {
    return {cp(answer), cp(second), "", ""};
}

TEST(AskedAnswer, TheWordingOrdersTwoRoots) {
    struct Row {
        const char *flag, *question, *answer, *second;
        Kind kind;
        std::vector<std::string> values, labels;
    } rows[] = {
        {"d",
         "Отметьте оба корня: сначала больший, затем меньший.",
         " 8",
         "-3",
         Kind::ordered,
         {"8", "-3"},
         {"больший", "меньший"}},
        {"d",
         "Отметьте оба корня: сначала меньший, затем больший.",
         " 8",
         "-3",
         Kind::ordered,
         {"-3", "8"},
         {"меньший", "больший"}},
        {"x",
         "Отметьте его корни: <b>Сначала</b> отрицательный.",
         " 8",
         "-3",
         Kind::ordered,
         {"-3", "8"},
         {"отрицательный", "положительный"}},
        {"d", "Отметьте оба его корня.", " 8", "-3", Kind::any_order, {"8", "-3"}, {}},
        {"d", "Сначала упростите, затем решите.", " 8", "-3", Kind::any_order, {"8", "-3"}, {}},
        // One root stands: one value, whatever the wording.
        {"d", "Сначала больший, затем меньший.", " 8", "", Kind::value, {"8"}, {}},
        {"d", "Сначала больший, затем меньший.", " 2", " 2", Kind::value, {"2"}, {}},
        // A one-letter flag asks one root though the wording names two.
        {"b", "Сначала больший, затем меньший.", " 8", "-3", Kind::value, {"8"}, {}},
        {"d", "Решите уравнение.", "нет решения", "", Kind::no_solution, {}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.question);
        AskedAnswer a = asked_answer({r.flag, "c", answer_of(r.answer, r.second), {}, cp(r.question)});
        EXPECT_EQ(kind_name(a.kind), std::string(kind_name(r.kind)));
        std::vector<std::string> values, labels;
        for (const Exact &e : a.values)
            values.push_back(trimmed(e.text));
        for (const std::string &l : a.labels)
            labels.push_back(to_utf8(l));
        EXPECT_EQ(values, r.values);
        EXPECT_EQ(labels, r.labels);
    }
}

SystemRoots system_roots(const char *x1, const char *y1, const char *x2 = "", const char *y2 = "") {
    SystemRoots r{};
    r[1][1] = x1, r[1][2] = y1, r[2][1] = x2, r[1][3] = y2;
    return r;
}

TEST(AskedAnswer, AWordProblemAsksTheValuesItNames) {
    struct Row {
        const char *question;
        SystemRoots roots;
        Kind kind;
        std::vector<std::string> values, labels;
    } rows[] = {
        // No x or y in the wording, solutions (a; b) and (b; a): the two values, the smaller first.
        {"Периметр прямоугольника равен 18 см. Найдите стороны прямоугольника.",
         system_roots(" 5", " 4", " 4", " 5"),
         Kind::ordered,
         {"4", "5"},
         {"меньшее значение", "большее значение"}},
        {"Найдите стороны квадрата.",
         system_roots(" 3", " 3", " 3", " 3"),
         Kind::ordered,
         {"3", "3"},
         {"меньшее значение", "большее значение"}},
        // The pupil reads x and y: the solutions as pairs.
        {"Решите систему уравнений:<br>x + y = 9<br>xy = 20",
         system_roots(" 5", " 4", " 4", " 5"),
         Kind::pairs,
         {"5", "4", "4", "5"},
         {}},
        {"Решите систему уравнений: x+y=9, xy=20",
         system_roots(" 5", " 4", " 4", " 5"),
         Kind::pairs,
         {"5", "4", "4", "5"},
         {}},
        // Two solutions that are not one another turned round stay two pairs.
        {"Найдите числа.", system_roots(" 1", " 2", " 3", " 4"), Kind::pairs, {"1", "2", "3", "4"}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.question);
        AskedAnswer a = asked_answer({"B", "c", answer_of(" 1"), r.roots, cp(r.question)});
        EXPECT_EQ(kind_name(a.kind), std::string(kind_name(r.kind)));
        std::vector<std::string> values, labels;
        for (const Exact &e : a.values)
            values.push_back(trimmed(e.text));
        for (const std::string &l : a.labels)
            labels.push_back(to_utf8(l));
        EXPECT_EQ(values, r.values);
        EXPECT_EQ(labels, r.labels);
    }
}

TEST(AskedAnswer, ExactFormsAndPrecision) {
    struct Row {
        const char *flag, *precision, *question, *answer;
        const char *text;
        double value;
        Precision expected;
        int decimals;
    } rows[] = {
        {"n", "c", "Решите уравнение.", "-8", "-8", -8, Precision::whole, 0},
        {"n", "0", "Решите уравнение.", " 7", " 7", 7, Precision::whole, 0},
        {"n", "", "Решите уравнение.", " 7", " 7", 7, Precision::whole, 0},
        {"n", "2", "Ответ запишите десятичной дробью.", " 2.35", " 2.35", 2.35, Precision::decimals, 2},
        {"n", "n", "Решите уравнение.", " 1.23456", " 1.23456", 1.23456, Precision::cut5, 0},
        // A common fraction is kept as one, with its exact value, however the answer was cut.
        {"v", "n", "Ответ запишите обыкновенной дробью.", " 5.16666", " 31/6", 31.0 / 6, Precision::cut5, 0},
        {"v", "n", "Ответ запишите обыкновенной дробью.", "-5.16666", "-31/6", -31.0 / 6, Precision::cut5, 0},
        {"n", "2", "Ответ запишите обыкновенной дробью.", " 2.5", " 5/2", 2.5, Precision::decimals, 2},
        {"v", "n", "Ответ запишите обыкновенной дробью.", " 6", " 6", 6, Precision::cut5, 0},
        // A fraction answer with no fraction asked in the wording may be a root.
        {"v", "n", "Найдите положительный корень уравнения x<sup> 2</sup> =  17.", " 4.12310", " sqrt(17)",
         std::sqrt(17.0), Precision::cut5, 0},
        {"v", "n", "Найдите корень.", " .33333", " 1/3", 1.0 / 3, Precision::cut5, 0},
        // Without "v" a cut decimal stays what the options show.
        {"p", "n", "Найдите положительный корень.", " 4.12310", " 4.12310", 4.1231, Precision::cut5, 0},
        {"n", "n", "Решите уравнение.", "- 2", "-2", -2, Precision::cut5, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.flag) + " " + r.precision + " " + r.answer);
        AskedAnswer a = asked_answer({r.flag, r.precision, answer_of(r.answer), {}, cp(r.question)});
        ASSERT_EQ(a.kind, Kind::value);
        ASSERT_EQ(a.values.size(), 1u);
        EXPECT_EQ(a.values[0].text, r.text);
        EXPECT_DOUBLE_EQ(a.values[0].value, r.value);
        EXPECT_EQ(a.precision, r.expected);
        EXPECT_EQ(a.decimals, r.decimals);
    }
}

TEST(AskedAnswerText, IsThePlainTextOfAKeyColumn) {
    struct Row {
        AskedInputs in;
        const char *text;
    } rows[] = {
        {{"n", "c", answer_of("-8"), {}, ""}, "-8"},
        {{"n", "1", answer_of(" .5"), {}, ""}, "0,5"},
        {{"n", "1", answer_of("-.5"), {}, ""}, "-0,5"},
        {{"d", "c", answer_of(" 8", "-3"), {}, cp("Сначала больший, затем меньший.")}, "8; -3"},
        {{"d", "c", answer_of(" 8", "-3"), {}, cp("Сначала меньший, затем больший.")}, "-3; 8"},
        {{"B", "c", answer_of(" 4"), system_roots(" 3", " 4"), ""}, "(3; 4)"},
        {{"B", "c", answer_of(" 6"), system_roots(" 1", " 2", " 3", " 4"), ""}, "(1; 2), (3; 4)"},
        {{"B", "1", answer_of(" 6"), system_roots("-1.5", " 2"), ""}, "(-1,5; 2)"},
        {{"v", "n", answer_of(" 5.16666"), {}, cp("Ответ запишите обыкновенной дробью.")}, "31/6"},
        {{"n", "n", answer_of("нет решения"), {}, ""}, "нет решения"},
        {{"n", "n", answer_of("любое число"), {}, ""}, "любое число"},
        {{"n", "n", answer_of("x > 3"), {}, ""}, "x > 3"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        AskedAnswer a = asked_answer(r.in);
        EXPECT_EQ(to_utf8(asked_answer_text(a)), r.text);
        if (a.kind == Kind::no_solution || a.kind == Kind::any_number || a.kind == Kind::text) {
            EXPECT_EQ(a.precision, Precision::any);
        }
    }
}

} // namespace
} // namespace varitask
