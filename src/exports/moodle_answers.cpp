#include "exports/moodle_answers.h"

#include "core/cp1251.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varitask {
namespace {

std::string decimal_text(double value) {
    char text[64];
    // Negative zero compares equal to 0, so it is replaced here and never prints as "-0"; fifteen
    // digits also hide binary noise, 0.1 + 0.2 giving "0.3".
    std::snprintf(text, sizeof text, "%.15g", value == 0 ? 0.0 : value);
    return text;
}

/// A small positive number in plain decimals, never with an exponent ("0.000005000001").
std::string plain_decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12f", value);
    std::string out = text;
    // Fixed notation with twelve places has a point, so the zeros stop there and 10 ends as "10",
    // not "1".
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

/// True when the value is a decimal of at most `places` places (within floating noise: a billionth
/// of it, far below what tells a root from a short decimal, as sqrt(1407) from 37.51).
bool terminates(double value, int places) {
    double scaled = value * std::pow(10.0, places);
    return std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, std::fabs(scaled));
}

std::string trimmed(const std::string &text) {
    std::size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// A hair over the tolerance, so that a value on its edge, written in decimal, is still in.
constexpr double hair = 1e-9;

std::string tolerance_text(double t) {
    // An exact match stays "0", without the hair; 0.005 becomes "0.005000001".
    return t == 0 ? "0" : plain_decimal(t + hair);
}

} // namespace

bool is_fraction(const Exact &e) {
    return e.text.find('/') != std::string::npos;
}

MoodleNumber moodle_number(const Exact &e, const AskedAnswer &a) {
    MoodleNumber n;
    n.value = decimal_text(e.value);
    // A value that does not fit the asked precision leaves the switch for the general rule below:
    // 2.5 asked as whole gets "0.000005001".
    switch (a.precision) {
    case Precision::whole:
        if (terminates(e.value, 0)) {
            n.tolerance = "0";
            return n;
        }
        break;
    case Precision::decimals:
        if (terminates(e.value, a.decimals)) {
            n.tolerance = tolerance_text(0.5 * std::pow(10.0, -a.decimals));
            return n;
        }
        break;
    case Precision::cut5:
    case Precision::any:
        break;
    }
    if (terminates(e.value, 2)) {
        n.tolerance = terminates(e.value, 0) ? "0" : tolerance_text(0.5e-5);
        return n;
    }
    // No short decimal: accepted to hundredths around the exact value, as the question will ask.
    n.tolerance = tolerance_text(0.005);
    // The root of 17 keeps its value 4.12310562561766, and "4.12" is only 0.0031 away; the flag
    // obliges the caller to ask for rounding.
    n.rounded = true;
    return n;
}

std::vector<std::string> word_answers(AskedAnswer::Kind kind) {
    if (kind == AskedAnswer::Kind::no_solution)
        return {"нет решения", "нет решений", "нет корней",   "решений нет",
                "корней нет",  "решения нет", "нет решения.", "нет корней."};
    // The x is listed in Latin and in Cyrillic, and with different dashes, because these look
    // alike but compare as different characters.
    if (kind == AskedAnswer::Kind::any_number)
        return {"любое число",     "x — любое число", "x - любое число", "x – любое число",
                "х — любое число", "х - любое число", "x любое число",   "любое"};
    return {};
}

std::vector<std::string> fraction_answers(const Exact &e) {
    std::string text = trimmed(e.text);
    std::vector<std::string> out;
    std::size_t bar = text.find('/');
    if (bar == std::string::npos) {
        out.push_back(text);
        return out;
    }
    std::string top = trimmed(text.substr(0, bar)), bottom = trimmed(text.substr(bar + 1));
    // The sign is split off so that each minus spelling meets each bar spelling: "-31/6" yields
    // twelve forms, "31/6" four.
    bool negative = !top.empty() && top[0] == '-';
    std::string magnitude = negative ? trimmed(top.substr(1)) : top;
    for (const char *sign :
         negative ? std::vector<const char *>{"-", "−", "- "} : std::vector<const char *>{""})
        for (const char *between : {"/", " / ", "/ ", " /"})
            out.push_back(std::string(sign) + magnitude + between + bottom);
    if (bottom == "1")
        out.push_back(top);
    return out;
}

std::string cloze_escaped(const std::string &utf8) {
    std::string out;
    for (char c : utf8) {
        // Testing single bytes is sound in UTF-8, as no byte of a multibyte character equals an
        // ASCII one.
        if (c == '}' || c == '#' || c == '~' || c == '/' || c == '"' || c == '\\' || c == '{')
            out += '\\';
        out += c;
    }
    return out;
}

ClozeFields cloze_fields(const AskedAnswer &a) {
    using Kind = AskedAnswer::Kind;
    ClozeFields f;
    bool rounded = false;
    auto field = [&](const Exact &e) {
        if (is_fraction(e)) {
            std::string alternatives;
            for (const std::string &form : fraction_answers(e))
                alternatives += (alternatives.empty() ? "=" : "~=") + cloze_escaped(form);
            return "{1:SHORTANSWER:" + alternatives + "}";
        }
        MoodleNumber n = moodle_number(e, a);
        rounded = rounded || n.rounded;
        return "{1:NUMERICAL:=" + n.value + ":" + n.tolerance + "}";
    };
    std::vector<Exact> values = a.values;
    std::vector<std::string> notes;
    if (a.kind == Kind::ordered) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A label of one word names a root ("больший"); a longer one names the value itself.
            std::string label = i >= a.labels.size() ? "x" + std::to_string(i + 1)
                                : a.labels[i].find(' ') != std::string::npos
                                    ? to_utf8(a.labels[i])
                                    : to_utf8(a.labels[i]) + " корень";
            f.html += "<p>" + label + ": " + field(values[i]) + "</p>";
        }
    } else if (a.kind == Kind::any_order) {
        std::sort(values.begin(), values.end(),
                  [](const Exact &p, const Exact &q) { return p.value < q.value; });
        for (std::size_t i = 0; i < values.size(); ++i)
            f.html += "<p>x<sub>" + std::to_string(i + 1) + "</sub> = " + field(values[i]) + "</p>";
        notes.push_back("Запишите корни в порядке возрастания.");
    } else if (a.kind == Kind::pair || a.kind == Kind::pairs) {
        std::vector<std::pair<Exact, Exact>> pairs;
        for (std::size_t i = 0; i + 1 < values.size(); i += 2)
            pairs.emplace_back(values[i], values[i + 1]);
        if (pairs.size() > 1) {
            std::sort(pairs.begin(), pairs.end(), [](const auto &p, const auto &q) {
                return p.first.value < q.first.value ||
                       (p.first.value == q.first.value && p.second.value < q.second.value);
            });
            notes.push_back("Запишите решения в порядке возрастания x.");
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            std::string k = pairs.size() > 1 ? "<sub>" + std::to_string(i + 1) + "</sub>" : "";
            f.html += "<p>x" + k + " = " + field(pairs[i].first) + " ; y" + k + " = " +
                      field(pairs[i].second) + "</p>";
        }
    } else {
        for (const Exact &e : values)
            f.html += "<p>" + field(e) + "</p>";
    }
    if (rounded)
        notes.push_back("Ответ округлите до сотых.");
    for (const std::string &n : notes)
        f.note += (f.note.empty() ? "" : " ") + n;
    return f;
}

} // namespace varitask
