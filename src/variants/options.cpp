#include "variants/options.h"

#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "placeholders/otv_drob.h"
#include "variants/answer_words.h"
#include "variants/answers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace varitask {
namespace {

constexpr int max_redraws = 1000; // draws for one option before its duplicate is given up

std::string letter(int k) {
    return std::string(1, static_cast<char>('A' + k - 1));
}

bool starts_with(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// How far the distractors of one task spread, and how many decimals they carry.
struct Spread {
    double spread = 15;
    int d = 0;

    RandomStream &draws;

    Spread(const std::string &answer, RandomStream &draws) : draws(draws) {
        double v = text_to_number(answer);
        if (is_value(answer) && answer != num_to_text(0.0) && std::fabs(std::floor(2 * v)) > 10)
            spread = std::fabs(std::floor(3 * v));
        std::size_t point = answer.find('.');
        if (point != std::string::npos)
            d = static_cast<int>(answer.size() - point - 1);
    }
    double half() const { return std::floor(spread / 2); }
    double scale() const { return std::pow(10.0, d); }

    std::string decimal() const {
        double r = draws.next();
        return tochka(num_to_text(std::floor(scale() * (spread * r - half())) / scale()));
    }
    std::string whole() const { return num_to_text(std::floor(spread * draws.next() - half())); }
    std::string positive_whole() const { return num_to_text(std::floor(spread * draws.next()) + 1); }
    std::string positive_decimal() const {
        double r = draws.next();
        return tochka(num_to_text(std::floor(scale() * spread * r) / scale() + 1));
    }
};

/// The text a pupil reads: blanks do not tell two options apart.
std::string as_read(const std::string &text) {
    return without_blanks(text);
}

/// A number as its option shows it: decimal commas, and the minus right before the digits (the
/// solving table writes the negative square root "- 2", which reads as a dash and a number).
std::string option_number(const std::string &number) {
    std::string text = tochka(number);
    std::size_t minus = text.find_first_not_of(' ');
    if (minus != std::string::npos && text[minus] == '-') {
        std::size_t digits = text.find_first_not_of(' ', minus + 1);
        if (digits != std::string::npos)
            text.erase(minus + 1, digits - minus - 1);
    }
    return text;
}

/// The entry of a coefficient table an option "A0n", "A1n", "A2n" or "Asn" names.
std::string table_entry(const ProgramState &s, const std::string &text) {
    std::size_t n =
        static_cast<std::size_t>(std::clamp(text_to_number(text.substr(text.size() - 1)), 0.0, 9.0));
    switch (text[1]) {
    case '0':
        return num_to_text(s.coef_A0[n]);
    case '1':
        return num_to_text(s.coef_A1[n]);
    case '2':
        return num_to_text(s.coef_A2[n]);
    default:
        return num_to_text(s.coef_As[n]);
    }
}

bool is_table_option(const std::string &text) {
    return text.size() >= 2 && text[0] == 'A' &&
           (text[1] == '0' || text[1] == '1' || text[1] == '2' || text[1] == 's');
}

/// A pair option that is not the correct one: a root of part 1 or 2 with a drawn partner.
std::string drawn_pair(const std::string &correct, const SystemRoots &roots, RandomStream &random) {
    auto partner = [&] { return num_to_text(std::floor(30 * static_cast<double>(random.next()) - 15)); };
    if (correct.find("};{") == std::string::npos) {
        std::size_t p = static_cast<std::size_t>(std::floor(2 * static_cast<double>(random.next()))) + 1;
        return "{ " + roots[1][p] + "; " + partner() + "};";
    }
    std::size_t p = static_cast<std::size_t>(std::floor(3 * static_cast<double>(random.next()))) + 1;
    std::string first = roots[1][p], other = partner();
    std::size_t q = static_cast<std::size_t>(std::floor(3 * static_cast<double>(random.next()))) + 1;
    // Solutions (a; b) and (b; a): the distractors take that form too, or the key alone has it.
    const bool turned = !roots[1][1].empty() && roots[1][1] == roots[1][3] && roots[1][2] == roots[2][1];
    if (turned) {
        // Not the key's two solutions in the other order: that would be the answer again.
        auto key_pair = [&] {
            return (first == roots[1][1] && other == roots[1][2]) ||
                   (first == roots[1][2] && other == roots[1][1]);
        };
        for (int draw = 0; draw < max_redraws && key_pair(); ++draw)
            other = partner();
        return "{ " + first + "; " + other + "};{ " + other + "; " + first + "};";
    }
    return "{ " + first + "; " + roots[1][2] + "};{ " + other + "; " + roots[1][q] + "};";
}

/// The value of an option that is a number as written ("-3", " 1,5"), or none.
std::optional<double> number_shown(const std::string &text) {
    std::string t = as_read(text);
    std::size_t digits = t.empty() || t[0] != '-' ? 0 : 1;
    if (digits == t.size() || t.find_first_not_of("0123456789,.", digits) != std::string::npos)
        return std::nullopt;
    std::replace(t.begin(), t.end(), ',', '.');
    return text_to_number(t);
}

/// Where the right option alone has its sign among options that are all numbers, the sign gives
/// the answer away: one distractor drawn from the spread (of either sign) is drawn again until it
/// takes the right option's sign and repeats no other option.
template <typename Kept, typename Redraw>
void share_the_sign(Options &o, const std::vector<bool> &drawn, Kept kept, Redraw redraw) {
    const int n = static_cast<int>(o.texts.size());
    if (o.correct == 0 || n < 3)
        return;
    std::optional<double> right = number_shown(o.texts[o.correct - 1]);
    if (!right)
        return;
    const bool negative = *right < 0;
    int victim = 0;
    for (int k = 1; k <= n; ++k) {
        if (k == o.correct)
            continue;
        std::optional<double> v = number_shown(o.texts[k - 1]);
        if (!v || (*v < 0) == negative)
            return; // not all numbers, or the sign is shared already
        if (victim == 0 && drawn[static_cast<std::size_t>(k - 1)] && !kept(k))
            victim = k;
    }
    if (victim == 0)
        return;
    const std::string before = o.texts[victim - 1];
    for (int draw = 0; draw < max_redraws; ++draw) {
        redraw(victim);
        std::optional<double> v = number_shown(o.texts[victim - 1]);
        bool repeats = false;
        for (int j = 1; j <= n; ++j)
            repeats = repeats || (j != victim && reads_alike(o.texts[j - 1], o.texts[victim - 1]));
        if (v && (*v < 0) == negative && !repeats)
            return;
    }
    o.texts[victim - 1] = before;
}

/// The pictures an option shows ("<img src='ImageF/www 4.bmp' ...>"), in order, and its text
/// without them.
std::pair<std::vector<std::string>, std::string> pictures_shown(const std::string &text) {
    std::vector<std::string> names;
    std::string rest;
    std::size_t at = 0;
    for (std::size_t tag; (tag = text.find("<img src='", at)) != std::string::npos;) {
        const std::size_t from = tag + 10, to = text.find('\'', from), end = text.find('>', from);
        if (to == std::string::npos || end == std::string::npos)
            break;
        rest += text.substr(at, tag - at);
        names.push_back(text.substr(from, to - from));
        at = end + 1;
    }
    rest += text.substr(at);
    return {names, as_read(rest)};
}

bool same_ops(const Drawing &a, const Drawing &b) {
    return std::equal(a.ops.begin(), a.ops.end(), b.ops.begin(), b.ops.end(),
                      [](const DrawOp &x, const DrawOp &y) {
                          return x.kind == y.kind && x.x1 == y.x1 && x.y1 == y.y1 && x.x2 == y.x2 &&
                                 x.y2 == y.y2 && x.on == y.on && x.text == y.text;
                      });
}

/// Two options that show pictures drawn alike and the same text beside them: the pupil reads one
/// formula twice, though the files differ.
bool drawn_alike(const std::string &a, const std::string &b, const RecordingCanvas &canvas) {
    const auto [pictures_a, rest_a] = pictures_shown(a);
    const auto [pictures_b, rest_b] = pictures_shown(b);
    if (pictures_a.empty() || pictures_a.size() != pictures_b.size() || rest_a != rest_b)
        return false;
    for (std::size_t i = 0; i < pictures_a.size(); ++i) {
        const PictureFile *x = canvas.find(pictures_a[i]), *y = canvas.find(pictures_b[i]);
        if (x == nullptr || y == nullptr || !same_ops(x->drawing, y->drawing))
            return false;
    }
    return true;
}

} // namespace

bool reads_alike(const std::string &a, const std::string &b) {
    // A system's solutions, "{ 4; 16};{ 5; 25};", are a set: in the other order they are the same.
    auto solutions = [](const std::string &text) {
        std::vector<std::string> each;
        const std::string read = as_read(text);
        std::size_t at = 0;
        for (std::size_t end; (end = read.find("};", at)) != std::string::npos; at = end + 2)
            each.push_back(read.substr(at, end + 2 - at));
        std::sort(each.begin(), each.end());
        each.push_back(read.substr(at)); // whatever follows the last one, in its place
        return each;
    };
    if (a.find("};") != std::string::npos && b.find("};") != std::string::npos)
        return solutions(a) == solutions(b);
    return as_read(a) == as_read(b);
}

Options build_options(ProgramState &s, Services &services, RandomStream &draws,
                      std::vector<std::string> lines, const std::string &answer, const std::string &second,
                      OptionMode option_mode, const SystemRoots &roots, const std::string &task) {
    const int n = static_cast<int>(lines.size());
    RandomStream &random = draws;
    for (int i = 0; i < 20; ++i) {
        int p = random.pick(n), q = random.pick(n);
        if (q != p)
            std::swap(lines[p - 1], lines[q - 1]);
    }
    const Spread spread(answer, draws);
    const std::string &rule = s.answer_rule;
    const bool whole = s.answer_precision == "c";
    const bool signed_rule = rule == "m" || rule == "n" || rule == "b" || rule == "s";

    Options o;
    o.texts = lines;
    o.rules = lines;
    std::vector<bool> drawn(lines.size(), false); // distractors drawn from the spread, of either sign
    for (int k = 1; k <= n; ++k) {
        std::string &text = o.texts[k - 1];
        if (text == second_mark()) {
            if (!second.empty() && second != no_solution()) {
                text = option_number(second);
                o.second = k;
            } else {
                text = "a";
            }
        }
        if (text == "a" && signed_rule) {
            text = whole ? spread.whole() : spread.decimal();
            drawn[static_cast<std::size_t>(k - 1)] = true;
        }
        if (text == "a" && rule == "p")
            text = whole ? spread.positive_whole() : spread.positive_decimal();
        if (text == correct_mark()) {
            text = option_number(answer);
            o.correct = k;
        }
        if (is_table_option(text))
            text = table_entry(s, text);
        if (text.size() > 11 && text[0] != 'v' && text[0] != 'u')
            text.resize(11);
    }

    if (rule == "v") {
        // Fraction options are written as the pupil reads them whatever the display mode of the
        // question; otv_drob works on texts of display mode "o" only.
        std::string display = s.display_mode;
        s.display_mode = "o";
        for (int k = 1; k <= n; ++k) {
            std::string text = o.texts[k - 1];
            s.kl_upr = 0;
            text.erase(0, 1);
            if (starts_with(text, correct_mark())) {
                o.correct = k;
                text.erase(0, correct_mark().size());
            }
            o.texts[k - 1] = otv_drob(s, services, draws, text, 1);
        }
        s.display_mode = display;
        if (const auto *canvas = dynamic_cast<const RecordingCanvas *>(services.canvas);
            canvas != nullptr && option_mode != OptionMode::none)
            for (int k = 1; k <= n && !o.drawn_alike; ++k)
                for (int j = 1; j < k && !o.drawn_alike; ++j)
                    o.drawn_alike = drawn_alike(o.texts[k - 1], o.texts[j - 1], *canvas);
    }
    if (n > 0 && o.correct == 0 && option_mode != OptionMode::none)
        throw Refused(task + ": none of its answer options is the correct answer (an option line \"#пр\")");

    if (s.kl_sXY == 1 && o.correct > 0) {
        std::string &correct = o.texts[o.correct - 1];
        correct.clear();
        if (!roots[1][1].empty())
            correct += "{ " + roots[1][1] + "; " + roots[1][2] + "};";
        if (!roots[2][1].empty())
            correct += "{ " + roots[2][1] + "; " + roots[1][3] + "};";
        for (int k = 1; k <= n; ++k) {
            if (k == o.correct || o.texts[k - 1] == no_solution())
                continue;
            int draw = 0;
            do
                o.texts[k - 1] = drawn_pair(correct, roots, draws);
            while (++draw < max_redraws && reads_alike(o.texts[k - 1], correct));
        }
    }
    const bool pairs = s.kl_sXY == 1;
    s.kl_sXY = 0;

    // Repeats. The correct option and the second answer's option, where the key names it (a second
    // letter, or the number after "!" without options), keep their texts; of two equal options the
    // other one is drawn again.
    auto kept = [&](int k) {
        return k == o.correct || (option_mode != OptionMode::one_letter && k == o.second);
    };
    // Under rule "p" (a positive answer: a length, a price, a time) a distractor drawn again stays
    // positive, as the distractors drawn for it are.
    auto redraw = [&](int k) {
        o.texts[k - 1] = pairs && o.correct > 0 ? drawn_pair(o.texts[o.correct - 1], roots, draws)
                         : rule == "p" ? (whole ? spread.positive_whole() : spread.positive_decimal())
                                       : spread.decimal();
    };
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= n; ++j)
            if (j != k && !kept(k) && o.texts[k - 1] == o.texts[j - 1]) {
                redraw(k);
                break;
            }
    for (int k = 1; k <= n; ++k)
        if (!kept(k) && o.correct > 0 && o.texts[k - 1] == o.texts[o.correct - 1])
            redraw(k);
    if (!pairs)
        share_the_sign(o, drawn, kept, redraw);
    // No two options may read the same: a multiple-choice list with a repeated option is unusable.
    for (int k = 1; k <= n && option_mode != OptionMode::none; ++k) {
        for (int draw = 0;; ++draw) {
            int same = 0;
            for (int j = 1; j <= n && same == 0; ++j)
                if (j != k && reads_alike(o.texts[j - 1], o.texts[k - 1]))
                    same = j;
            if (same == 0)
                break;
            int victim = kept(k) ? same : k;
            if (kept(victim)) {
                victim = o.second; // the second answer reads as the answer itself: one letter only
                o.second = 0;
            }
            if (draw == max_redraws)
                throw Refused(task + ": its options cannot be made different from each other (option " +
                              letter(k) + " keeps reading \"" + to_utf8(o.texts[k - 1]) + "\")");
            redraw(victim);
        }
    }

    if (o.correct > 0)
        o.key = letter(o.correct);
    else if (n == 0)
        o.key = tochka(answer); // a task without options is an open question: the key is its answer
    if (option_mode == OptionMode::two_letters && o.second > 0)
        o.key += letter(o.second);
    if (option_mode == OptionMode::none) {
        o.key = o.correct > 0 ? o.texts[o.correct - 1] : tochka(answer);
        if (o.second > 0) {
            std::string text = o.texts[o.second - 1];
            std::replace(text.begin(), text.end(), ',', '.');
            o.key += "!" + num_to_text(text_to_number(text));
        }
    }
    return o;
}

} // namespace varitask
