#include "placeholders/zalepa.h"

#include "core/number.h"
#include "core/number_text.h"
#include "engine/param_line.h"
#include "placeholders/template_placeholders.h"

#include <cmath>

namespace varitask {
namespace {

enum class Role { x2, x1, constant, multiplier };

/// The letter passes over the padded template. Positions are 0-based here.
class LetterPasses {
public:
    LetterPasses(ProgramState &s, LetterRanges ranges, std::string t)
        : s_(s), ranges_(ranges), t_(std::move(t)) {}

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
        double value = draw_value(ranges_, t_[q]);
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
        double value = draw_value(ranges_, t_[q]);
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
    LetterRanges ranges_;
    std::string t_;
    int n_a2_ = 0, n_a1_ = 0, n_a0_ = 0, n_as_ = 0;
};

/// Drops the blanks and merges the sign pairs "+-", "-+" (to "-") and "--" (to "+"); a pair
/// with a blank between its signs stays two signs. The last character is not visited.
std::string drop_blanks_and_merge_signs(const std::string &t) {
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

} // namespace

std::string zalepa(ProgramState &s, std::string &a, const std::string &b) {
    LetterRanges ranges = read_param_line(b); // a malformed line is refused before anything changes
    for (int i = 1; i <= ProgramState::table_size; ++i) {
        auto entry = static_cast<std::size_t>(i);
        s.coef_A2[entry] = s.coef_A1[entry] = s.coef_A0[entry] = 0;
        s.coef_As[entry] = 0;
    }
    LetterPasses letters(s, ranges, "  " + a + " ");
    letters.run();
    std::string t = "   " + letters.text() + "        ";
    t = fill_template_placeholders(s, t);
    a = drop_blanks_and_merge_signs(t);
    return a;
}

} // namespace varitask
