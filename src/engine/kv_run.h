#pragma once

#include "core/state.h"
#include "engine/param_line.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The working data of one kv_ur run, shared by its phases (term scanner, multipliers,
// expansion, display text). Other layers call kv_ur and read the program state only.
namespace varitask::detail {

/// The working template " " + template + " ", read by 1-based positions. A position outside the
/// text reads as '\0', so no look-ahead or look-back ever leaves the text.
class WorkTemplate {
public:
    explicit WorkTemplate(std::string_view template_text, std::size_t padding = 0);

    const std::string &text() const { return text_; }
    std::size_t len() const { return text_.size(); }
    char at(std::size_t p) const { return p >= 1 && p <= text_.size() ? text_[p - 1] : '\0'; }
    /// True when the text from position p on begins with `s`.
    bool starts(std::size_t p, std::string_view s) const;
    /// The text from position p to position last (inclusive); empty when last < p.
    std::string_view slice(std::size_t p, std::size_t last) const;

    /// Position of the first "=", 0 when there is none.
    std::size_t eq_pos() const { return eq_pos_; }
    /// Left of the "=" (p < eq_pos) or right of it.
    bool on_left(std::size_t p) const { return p < eq_pos_; }
    /// n(p): the number of "(" in positions 1..p.
    int n(std::size_t p) const { return opens_[p < opens_.size() ? p : opens_.size() - 1]; }

private:
    std::string text_;
    std::size_t eq_pos_ = 0;
    std::vector<int> opens_;
};

inline constexpr int term_rows = 10; ///< rows of a term table
inline constexpr int mult_rows = 10; ///< rows of the multiplier table

/// One term: its coefficient and where it stands (group, product partner, what ends the group).
struct TermRow {
    int partner = 0;
    double value = 0;
    int group = 0;
    int closing = 0;

    bool operator==(const TermRow &) const = default;
};

struct TermTable {
    std::array<TermRow, term_rows + 1> row{}; ///< rows 1..10; rows beyond count stay zero
    int count = 0;
};

/// The six term tables, by degree (0 constants, 1 x, 2 x^2) and side.
struct TermTables {
    TermTable const_left, const_right, x_left, x_right, sq_left, sq_right;

    TermTable &of(int degree, bool left);
    const TermTable &of(int degree, bool left) const;
};

/// What stands in front of a group's "(": the multiplier and the power of x written with it.
struct MultRow {
    float value = 0;
    int group = 0;
    int power = 0;

    bool operator==(const MultRow &) const = default;
};

struct MultTable {
    std::array<MultRow, mult_rows + 1> row{}; ///< rows 1..10
    int count = 0;
};

/// The coefficient tables as the run fills them, with the append counters of this run.
struct CoefTables {
    std::array<double, ProgramState::table_size + 1> coef_A2{}, coef_A1{}, coef_A0{};
    std::array<float, ProgramState::table_size + 1> coef_As{};
    int n_a2 = 0, n_a1 = 0, n_a0 = 0, n_as = 0;
};

/// One run of kv_ur. It works on its own copy of the coefficient tables; kv_ur puts the
/// results into the program state only when every phase has completed.
struct KvRun {
    KvRun(std::string template_text, const LetterRanges &ranges, const CoefTables &tables);

    std::string template_text; ///< the template as given (windows-1251), for messages
    WorkTemplate tpl;
    LetterRanges ranges;
    CoefTables coef;
    TermTables terms;
    MultTable mult;
    double kof2 = 0, kof1 = 0, kof0 = 0;
    RandomStream *draws = nullptr; ///< where the letters' values are drawn from

    /// Refuses the run with a message that names the template.
    [[noreturn]] void refuse(const std::string &why) const;

    /// Adds a row to the term table of that degree and side; an eleventh row is refused.
    void add_term(int degree, bool left, const TermRow &row);
    /// Adds a multiplier row; an eleventh is refused.
    void add_mult(const MultRow &row);
    /// Appends a drawn value to coef_A2 / coef_A1 / coef_A0 (by degree) or to coef_As; a
    /// twenty-first value is refused.
    void append(int degree, double value);
    void append_As(float value);
};

/// Steps 1 to 3 of a run: the tables cleared unless kl_new is set, the parameter line read,
/// the working template made. Refused for a template without "=" or a malformed line.
KvRun start_run(const ProgramState &s, RandomStream &draws, const std::string &template_text,
                const std::string &param_line);

/// Characters the phases ask about.
inline bool is_letter(char c) {
    return c >= 'a' && c <= 'g';
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_number_char(char c) {
    return is_digit(c) || c == '.';
}
inline bool is_one_of(char c, std::string_view set) {
    return c != '\0' && set.find(c) != std::string_view::npos;
}

} // namespace varitask::detail
