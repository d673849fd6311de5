#include "placeholders/zalepa.h"

#include "core/number.h"
#include "core/number_text.h"
#include "engine/param_line.h"
#include "placeholders/template_placeholders.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace varitask {
namespace {

enum class Role { x2, x1, constant, multiplier };

/// One pass over a text, left to right: what the pass has left behind is written to `out`, what
/// lies ahead is still the text as it was. A replacement touches only the letter at the front and
/// the character behind it, so every pass costs the length of the text.
class Stream {
public:
    explicit Stream(std::string_view text) : ahead_(text) {}

    /// Offset of `what` in the text ahead, npos when it is not there.
    std::size_t find(std::string_view what) const { return ahead_.find(what); }
    /// The character k places ahead, '\0' past the end.
    char ahead(std::size_t k) const { return k < ahead_.size() ? ahead_[k] : '\0'; }
    std::size_t left() const { return ahead_.size(); }
    /// The character right behind the front ('\0' at the start).
    char behind() const { return out_.empty() ? '\0' : out_.back(); }
    bool at_start() const { return out_.empty(); }

    void copy(std::size_t n) {
        n = std::min(n, ahead_.size());
        out_.append(ahead_.substr(0, n));
        ahead_.remove_prefix(n);
    }
    void skip(std::size_t n) { ahead_.remove_prefix(std::min(n, ahead_.size())); }
    void drop_behind() { out_.pop_back(); }
    void write(const std::string &text) { out_ += text; }
    std::string finish() {
        out_.append(ahead_);
        return std::move(out_);
    }

private:
    std::string_view ahead_;
    std::string out_;
};

/// The letter passes over the padded template.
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
    static bool is_parameter(char c, char before) {
        return c >= 'a' && c <= 'g' && !(c == 'd' && before == '/');
    }

    /// The letter at the front of the stream, when it is a parameter.
    static bool parameter_ahead(const Stream &st) { return is_parameter(st.ahead(0), st.behind()); }

    /// The next entry of the role's table, or nothing beyond the 20th.
    template <typename Entry>
    Entry *append(std::array<Entry, ProgramState::table_size + 1> &table, int &count) {
        ++count;
        return count <= ProgramState::table_size ? &table[static_cast<std::size_t>(count)] : nullptr;
    }

    /// Replaces the letter at the front by its drawn value; b and d take the character behind
    /// them as well.
    void substitute(Stream &st, Role role) {
        char letter = st.ahead(0);
        double value = draw_value(ranges_, letter, draws_);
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
        if ((letter == 'b' || letter == 'd') && !st.at_start())
            st.drop_behind();
        st.skip(1);
        st.write(number);
    }

    /// A pass over every `mark` ("x^2", "x", "("): the parameter letter right before it takes
    /// the role. The letter before a mark at the front of the stream is the last character of
    /// the mark before it (or there is none), never a parameter.
    template <typename Takes> void mark_pass(std::string_view mark, Role role, Takes takes) {
        Stream st(t_);
        for (std::size_t k = st.find(mark); k != std::string_view::npos; k = st.find(mark)) {
            if (k > 0) {
                st.copy(k - 1);
                if (parameter_ahead(st) && takes(st))
                    substitute(st, role);
                else
                    st.copy(1);
            }
            st.copy(mark.size());
        }
        t_ = st.finish();
    }

    void x2_pass() {
        mark_pass("x^2", Role::x2, [](const Stream &) { return true; });
    }

    void x_pass() {
        // Not the x of "x^2": the character after the x is not "^".
        mark_pass("x", Role::x1, [](const Stream &st) { return st.left() <= 2 || st.ahead(2) != '^'; });
    }

    void constant_pass() {
        for (char letter = 'a'; letter <= 'g'; ++letter) {
            Stream st(t_);
            const char mark[] = {letter, '\0'};
            for (std::size_t k = st.find(mark); k != std::string_view::npos; k = st.find(mark)) {
                st.copy(k);
                char next = st.ahead(1);
                if (!parameter_ahead(st) || next == 'x' || next == '(')
                    st.copy(1);
                else if (next == '^')
                    power(st);
                else
                    substitute(st, Role::constant);
            }
            t_ = st.finish();
        }
    }

    /// "a^2": the letter, the "^" and the exponent character become the power's number text;
    /// the base goes to coef_A0 and no letter takes the character before it.
    void power(Stream &st) {
        double value = draw_value(ranges_, st.ahead(0), draws_);
        if (double *entry = append(s_.coef_A0, n_a0_))
            *entry = value;
        std::string exponent = st.left() > 2 ? std::string(1, st.ahead(2)) : "";
        double x = std::pow(value, text_to_number(exponent));
        st.skip(3);
        st.write(num_to_text(std::isfinite(x) ? x : 0.0));
    }

    void parenthesis_pass() {
        mark_pass("(", Role::multiplier, [](const Stream &) { return true; });
    }

    ProgramState &s_;
    RandomStream &draws_;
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

std::string zalepa(ProgramState &s, RandomStream &draws, std::string &a, const std::string &b) {
    LetterRanges ranges = read_param_line(b); // a malformed line is refused before anything changes
    for (int i = 1; i <= ProgramState::table_size; ++i) {
        auto entry = static_cast<std::size_t>(i);
        s.coef_A2[entry] = s.coef_A1[entry] = s.coef_A0[entry] = 0;
        s.coef_As[entry] = 0;
    }
    LetterPasses letters(s, draws, ranges, "  " + a + " ");
    letters.run();
    std::string t = "   " + letters.text() + "        ";
    t = fill_template_placeholders(s, t);
    a = drop_blanks_and_merge_signs(t);
    return a;
}

} // namespace varitask
