#pragma once

// The placeholder engines as they were before their passes were made linear in the length of
// the text, kept word for word as reference models: the tests compare the engines with them on
// many random texts. Each of them rebuilt or searched the whole rest of the text at every step:
// fraction reduction started again from the beginning after every removed zero numerator, the
// template placeholders and zalepa rebuilt the text at every replacement, the formula segments
// searched " | " from every "&", and the scanner searched "}" after every placeholder. The scanner's
// model has the one fault mended since in both: a chain stops at its "}" (it used to go on over
// the text after it whenever a table name stood there, so its value took in what followed).

#include "core/number.h"
#include "core/number_text.h"
#include "core/state.h"
#include "engine/param_line.h"
#include "placeholders/krok_value.h"
#include "placeholders/positions.h"
#include "placeholders/scan_placeholders.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

namespace varitask::reference {

namespace fractions {

namespace model {
using detail::Positions;

inline constexpr std::string_view numerator_marker = "{ch}{12/";
inline constexpr std::string_view denominator_marker = "{zn}{1"; // "{zn}{12/", or "{zn}{1" + "}"
inline constexpr std::string_view short_denominator = "{zn}{1";

/// The number run after a marker: at most eleven characters of " 1234567890-+".
struct Run {
    std::string text;
    char stop = '\0'; ///< the character after the run ('\0' at the end of the text)
    long last = 0;    ///< position of its last character (the marker's last one when empty)
};

inline Run read_run(const Positions &t, long first) {
    Run run;
    long i = first;
    while (run.text.size() < 11 && t.inside(i) &&
           std::string_view(" 1234567890-+").find(t.at(i)) != std::string_view::npos)
        run.text += t.at(i++);
    run.stop = t.at(i);
    run.last = i - 1;
    return run;
}

inline bool is_zero_numerator(const std::string &run) {
    for (const char *zero : {"0", " 0", "0 ", " 0 ", " 0  ", "  0 ", "  0  "})
        if (run == zero)
            return true;
    return false;
}

/// The run as a whole number. A run that reads 0 counts as 1, or as -1 when it is a lone "-"
/// (so "-x" keeps its sign).
inline long long run_value(const std::string &run) {
    auto value = static_cast<long long>(text_to_number(run));
    if (value != 0)
        return value;
    std::size_t first = run.find_first_not_of(' ');
    bool digits = run.find_first_of("0123456789") != std::string::npos;
    return !digits && first != std::string::npos && run[first] == '-' ? -1 : 1;
}

/// 1 and -1 before a letter are written "" and "-"; alone (the run ended at "}") "1", "-1".
inline std::string factor_text(long long value, char stop) {
    if (value == 1)
        return stop == '}' ? "1" : "";
    if (value == -1)
        return stop == '}' ? "-1" : "-";
    return num_to_text(static_cast<double>(value));
}

} // namespace model
using namespace model;

inline std::string reduce_fractions(std::string text) {
    long from = 1;
    for (;;) {
        const Positions t(text);
        long num_at = t.find(numerator_marker, from);
        if (num_at == 0)
            break;
        // The first denominator after this numerator: an element before it whose numerator has
        // another size keeps its own.
        long den_at = t.find(denominator_marker, num_at + static_cast<long>(numerator_marker.size()));
        if (den_at == 0)
            break; // a numerator without a denominator: the rest stays as it is
        if (t.at(den_at + 6) == '}') {
            from = den_at + 10; // already the short denominator
            continue;
        }
        Run num = read_run(t, num_at + 8);
        Run den = read_run(t, den_at + 8);

        if (is_zero_numerator(num.text)) {
            long next = t.find(numerator_marker, den_at + 10);
            if (next != 0)
                text.erase(static_cast<std::size_t>(num_at - 1), static_cast<std::size_t>(next - num_at));
            else
                text = std::string(t.sub(1, num_at - 1)) + " | ";
            from = 1;
            continue;
        }

        long long n = run_value(num.text), d = run_value(den.text);
        long long g = std::gcd(std::llabs(n), std::llabs(d));
        if (g >= 2) {
            n /= g;
            d /= g;
        }
        std::string num_text = factor_text(n, num.stop);
        long shift = static_cast<long>(num_text.size()) - static_cast<long>(num.text.size());
        std::string head = std::string(t.sub(1, num_at + 7)) + num_text;
        if (d == 1 && den.stop == '}') {
            // The whole denominator reduced to 1: the short denominator.
            text = head + std::string(t.sub(num.last + 1, den_at - 1 - num.last)) +
                   std::string(short_denominator) + std::string(t.from(den.last + 1));
            from = den_at + shift + 6;
        } else {
            // A denominator 1 before a letter keeps its segment: "{zn}{12/x}".
            std::string den_text = d == 1 ? "" : num_to_text(static_cast<double>(d));
            text = head + std::string(t.sub(num.last + 1, den_at + 7 - num.last)) + den_text +
                   std::string(t.from(den.last + 1));
            from = den_at + shift + 10;
        }
    }
    return text;
}

} // namespace fractions

namespace templates {

namespace model {
using detail::Positions;

inline bool is_command_letter(char c) {
    return c == 's' || c == 'v' || c == 'p' || c == 'd' || c == 'z' || c == 'm';
}

/// The value of the chain of the placeholder at `start`, closed by the "}" at `close`;
/// nothing when an element breaks the rules.
inline std::optional<KrokValue> chain_value(const ProgramState &s, const Positions &t, long start,
                                            long close) {
    KrokValue value = table_entry(s, t.sub(start, 2), t.at(start + 2));
    for (long e = start + 3;; e += 5) {
        char command = t.at(e + 1);
        if (e + 1 >= close || t.at(e) != '/' || !is_command_letter(command))
            return std::nullopt;
        std::string_view name = t.sub(e + 2, 2);
        if (is_table_name(name) && e + 4 < close) {
            KrokValue entry = table_entry(s, name, t.at(e + 4));
            value = command == 'm' ? magnitude(entry) : combine(value, command, entry);
            if (e + 5 == close)
                return value;
            continue;
        }
        if (command == 'm')
            return std::nullopt; // "/m" takes a table reference only
        // A literal: the whole text up to the "}", read as a number; it ends the chain.
        double literal = text_to_number(t.sub(e + 2, close - e - 2));
        return combine(value, command, KrokValue::literal(literal));
    }
}

} // namespace model
using namespace model;

inline std::string fill_template_placeholders(ProgramState &s, std::string t) {
    long p = 1;
    for (;;) {
        const Positions text(t);
        long start = text.find("A", p);
        if (start == 0)
            break;
        if (!is_table_name(text.sub(start, 2))) {
            p = start + 4;
            continue;
        }
        long end = start + 2; // last character replaced
        std::optional<KrokValue> value;
        if (text.at(start + 3) != '/') {
            value = table_entry(s, text.sub(start, 2), text.at(start + 2));
        } else {
            long close = text.find("}", start);
            if (close == 0) {
                p = start + 3; // never closed: left as written
                continue;
            }
            value = chain_value(s, text, start, close);
            if (!value) {
                p = close + 1; // a broken chain is left as written
                continue;
            }
            end = close;
        }
        s.krok = value->value();
        std::string number = value->text();
        t.replace(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1), number);
        // The number holds no "A" and the text before it was searched already.
        p = start + static_cast<long>(number.size());
    }
    return t;
}

} // namespace templates

namespace letters {

namespace model {
using detail::Positions;

enum class Role { x2, x1, constant, multiplier };

/// The letter passes over the padded template. Positions are 0-based here.
class LetterPasses {
public:
    LetterPasses(ProgramState &s, RandomStream &draws, LetterRanges ranges, std::string t)
        : s_(s), draws_(draws), ranges_(ranges), t_(std::move(t)) {}

    void run() {
        x2_pass();
        x_pass();
        constant_pass();
        parenthesis_pass();
    }

    std::string &text() { return t_; }

private:
    /// A letter a to g that is a parameter: a "d" after "/" is the division command.
    bool parameter_at(std::size_t q) const {
        char c = t_[q];
        return c >= 'a' && c <= 'g' && !(c == 'd' && q > 0 && t_[q - 1] == '/');
    }

    /// The next entry of the role's table, or nothing beyond the 20th.
    template <typename Entry>
    Entry *append(std::array<Entry, ProgramState::table_size + 1> &table, int &count) {
        ++count;
        return count <= ProgramState::table_size ? &table[static_cast<std::size_t>(count)] : nullptr;
    }

    /// Replaces the letter at q by its drawn value; b and d take the character before them.
    /// Returns the position right after the number.
    std::size_t substitute(std::size_t q, Role role) {
        double value = draw_value(ranges_, t_[q], draws_);
        std::string number;
        if (role == Role::multiplier) {
            float single = static_cast<float>(value);
            if (float *entry = append(s_.coef_As, n_as_))
                *entry = single;
            number = num_to_text(single);
        } else {
            auto &table = role == Role::x2 ? s_.coef_A2 : role == Role::x1 ? s_.coef_A1 : s_.coef_A0;
            int &count = role == Role::x2 ? n_a2_ : role == Role::x1 ? n_a1_ : n_a0_;
            if (double *entry = append(table, count))
                *entry = value;
            number = num_to_text(value);
        }
        std::size_t from = (t_[q] == 'b' || t_[q] == 'd') && q > 0 ? q - 1 : q;
        t_.replace(from, q - from + 1, number);
        return from + number.size();
    }

    void x2_pass() {
        for (std::size_t pos = t_.find("x^2"); pos != std::string::npos; pos = t_.find("x^2", pos + 3))
            if (pos > 0 && parameter_at(pos - 1))
                pos = substitute(pos - 1, Role::x2);
    }

    void x_pass() {
        for (std::size_t pos = t_.find('x'); pos != std::string::npos; pos = t_.find('x', pos + 1))
            if (pos > 0 && parameter_at(pos - 1) && (pos + 1 >= t_.size() || t_[pos + 1] != '^'))
                pos = substitute(pos - 1, Role::x1);
    }

    void constant_pass() {
        for (char letter = 'a'; letter <= 'g'; ++letter) {
            std::size_t pos = t_.find(letter);
            while (pos != std::string::npos) {
                char next = pos + 1 < t_.size() ? t_[pos + 1] : '\0';
                if (!parameter_at(pos) || next == 'x' || next == '(')
                    pos = t_.find(letter, pos + 1);
                else if (next == '^')
                    pos = t_.find(letter, power(pos));
                else
                    pos = t_.find(letter, substitute(pos, Role::constant));
            }
        }
    }

    /// "a^2": the letter, the "^" and the exponent character become the power's number text;
    /// the base goes to coef_A0 and no letter takes the character before it.
    std::size_t power(std::size_t q) {
        double value = draw_value(ranges_, t_[q], draws_);
        if (double *entry = append(s_.coef_A0, n_a0_))
            *entry = value;
        std::string exponent = q + 2 < t_.size() ? t_.substr(q + 2, 1) : "";
        double x = std::pow(value, text_to_number(exponent));
        std::string number = num_to_text(std::isfinite(x) ? x : 0.0);
        t_.replace(q, 3, number);
        return q + number.size();
    }

    void parenthesis_pass() {
        for (std::size_t pos = t_.find('('); pos != std::string::npos; pos = t_.find('(', pos + 1))
            if (pos > 0 && parameter_at(pos - 1))
                pos = substitute(pos - 1, Role::multiplier);
    }

    ProgramState &s_;
    RandomStream &draws_;
    LetterRanges ranges_;
    std::string t_;
    int n_a2_ = 0, n_a1_ = 0, n_a0_ = 0, n_as_ = 0;
};

/// Drops the blanks and merges the sign pairs "+-", "-+" (to "-") and "--" (to "+"); a pair
/// with a blank between its signs stays two signs. The last character is not visited.
inline std::string drop_blanks_and_merge_signs(const std::string &t) {
    std::string out;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        std::string_view pair = std::string_view(t).substr(i, 2);
        if (t[i] == ' ')
            continue;
        if (pair == "+-" || pair == "-+") {
            out += '-';
            ++i;
        } else if (pair == "--") {
            out += '+';
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

} // namespace model
using namespace model;

inline std::string zalepa(ProgramState &s, RandomStream &draws, std::string &a, const std::string &b) {
    LetterRanges ranges = read_param_line(b); // a malformed line is refused before anything changes
    for (int i = 1; i <= ProgramState::table_size; ++i) {
        auto entry = static_cast<std::size_t>(i);
        s.coef_A2[entry] = s.coef_A1[entry] = s.coef_A0[entry] = 0;
        s.coef_As[entry] = 0;
    }
    LetterPasses letters(s, draws, ranges, "  " + a + " ");
    letters.run();
    std::string t = "   " + letters.text() + "        ";
    t = reference::templates::fill_template_placeholders(s, t);
    a = drop_blanks_and_merge_signs(t);
    return a;
}

} // namespace letters

namespace segments {
using detail::Positions;
inline std::string
replace_formula_segments(std::string text,
                         const std::function<std::string(const std::string &content)> &picture) {
    const Positions t(text);
    std::string out;
    for (long i = 1; i <= t.length(); ++i) {
        if (t.at(i) == '&') {
            long bar = t.find(" | ", i);
            if (bar != 0) {
                out += picture(std::string(t.sub(i + 1, bar - i)));
                i = bar + 2; // the blank after "|", copied below
            }
        }
        t.copy(i, out);
    }
    return out;
}

} // namespace segments

namespace scanner {

namespace model {
using detail::Positions;

inline bool is_operator(std::string_view cmd) {
    return cmd == "/s" || cmd == "/v" || cmd == "/p" || cmd == "/d" || cmd == "/z";
}

inline bool is_command(std::string_view cmd) {
    return is_operator(cmd) || cmd == "/m";
}

/// The commands of one chain, from the first command after the placeholder to the place where
/// no command stands. `i` is the position of the first command's letter; on return it is where
/// the chain stopped. Returns the last two characters read as a command.
inline std::string run_chain(const ProgramState &s, const Positions &t, long &i, long close,
                             KrokValue &krok) {
    std::string cmd;
    for (;;) {
        cmd = std::string(t.sub(i - 1, 2));
        // The chain ends at its "}" at the latest: a table name after it is text again, not an
        // element of this chain.
        if (i - 1 >= close)
            break;
        std::string_view name = t.sub(i + 1, 2);
        char index = t.at(i + 3);
        if (cmd == "/m" && name != "} ") {
            krok = magnitude(krok);
            i += 2;
        } else if (is_table_name(name)) {
            if (is_operator(cmd))
                krok = combine(krok, cmd[1], table_entry(s, name, index));
            if (i + 4 >= close)
                break;
            i += 5;
        } else if (is_operator(cmd)) {
            // A literal is the run of digits after the command letter; the "}" ends it too.
            std::string literal = vir_ch(t.from(i + 1));
            krok = combine(krok, cmd[1], KrokValue::literal(text_to_number(literal)));
            i += static_cast<long>(literal.size()) + 2;
        } else {
            break;
        }
    }
    return cmd;
}

} // namespace model
using namespace model;

inline ScanResult scan_placeholders_with_rest(ProgramState &s, std::string_view text, ScanMode mode) {
    const Positions t(text);
    const long L = t.length();
    const bool question = mode == ScanMode::question;
    ScanResult result;
    std::string &out = result.text;
    KrokValue krok;
    long i = 1;
    while (i <= L - 2) {
        bool pending = false;
        // 1. A placeholder; its terminator now stands at i - 1.
        if (is_table_name(t.sub(i, 2))) {
            krok = table_entry(s, t.sub(i, 2), t.at(i + 2));
            s.krok = krok.value();
            i += 4;
            pending = true;
        } else if (question && t.at(i) == '^') {
            // 2. Superscript shorthand. Not right after a placeholder: the character after a
            // consumed blank is copied as it stands, as any other character there is.
            out += "<sup>" + unsigned_text(num_to_text(text_to_number(t.sub(i + 1, 1)))) + "</sup>";
            i += 2;
        }
        // 3. Simple reference: the blank is consumed.
        if (pending && t.at(i - 1) == ' ') {
            std::string number = krok.text();
            if (question && i - 6 >= 1 && t.sub(i - 6, 2) == "r/")
                number.erase(0, 1); // inside "{dr/": no sign position
            out += question && !out.empty() && out.back() == '(' ? unsigned_text(number) : number;
            pending = false;
        }
        // 4. Command chain.
        if (pending) {
            const long start = i - 4;
            const long close = t.find("}", i);
            if (!is_command(t.sub(i - 1, 2))) {
                // Neither a blank nor a command: the value, and the terminator is read again
                // as text.
                out +=
                    question && !out.empty() && out.back() == '(' ? unsigned_text(krok.text()) : krok.text();
                i -= 1;
                continue;
            }
            if (close == 0) {
                // A chain that is never closed stays as written.
                out += t.sub(start, 3);
                i -= 1;
                continue;
            }
            std::string cmd = run_chain(s, t, i, close, krok);
            if (cmd == "/m")
                krok = magnitude(krok); // the chain ended with "/m}"
            s.krok = krok.value();
            out += question && !out.empty() && out.back() == '(' ? unsigned_text(krok.text()) : krok.text();
            i = close + 1;
        }
        // 5, 6.
        t.copy(i, out);
        ++i;
    }
    result.rest = std::string(t.from(i));
    return result;
}

inline std::string scan_placeholders(ProgramState &s, std::string_view text, ScanMode mode) {
    return reference::scanner::scan_placeholders_with_rest(s, text, mode).text;
}

} // namespace scanner

} // namespace varitask::reference
