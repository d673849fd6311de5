/*
 * Holds the working data of one engine run and the guarded ways to fill it. start_run copies the
 * coefficient tables out of the program state, reads the parameter line and builds a KvRun, which
 * the scanning passes then fill through add_term, add_mult, append and append_As. These tables are
 * used from entry 1 upwards, so a count is also the index of the last entry filled. A full table
 * ends the run with a Refused exception that quotes the template.
 */
#include "engine/kv_run.h"

#include "core/cp1251.h"
#include "core/refused.h"

#include <utility>

namespace varitask::detail {

WorkTemplate::WorkTemplate(std::string_view template_text, std::size_t padding)
    : text_(" " + std::string(template_text) + " " + std::string(padding, ' ')) {
    // The leading blank takes position 1, so the template's own text starts at 2 and even its
    // first character has one before it: "a(x+1)=0" has its "=" at position 8.
    std::size_t eq = text_.find('=');
    eq_pos_ = eq == std::string::npos ? 0 : eq + 1;
    // A running count of "(", with entry 0 for the empty prefix. It numbers the groups: inside the
    // second "(" of the text n(p) is 2.
    opens_.assign(text_.size() + 1, 0);
    for (std::size_t p = 1; p <= text_.size(); ++p)
        opens_[p] = opens_[p - 1] + (text_[p - 1] == '(' ? 1 : 0);
}

bool WorkTemplate::starts(std::size_t p, std::string_view s) const {
    if (p < 1 || p > text_.size())
        return s.empty();
    // Near the end substr yields fewer characters than `s` has, so a partial match compares
    // unequal.
    return std::string_view(text_).substr(p - 1, s.size()) == s;
}

std::string_view WorkTemplate::slice(std::size_t p, std::size_t last) const {
    if (p < 1 || last < p || p > text_.size())
        return {};
    if (last > text_.size())
        last = text_.size();
    return std::string_view(text_).substr(p - 1, last - p + 1);
}

TermTable &TermTables::of(int degree, bool left) {
    return const_cast<TermTable &>(std::as_const(*this).of(degree, left));
}

const TermTable &TermTables::of(int degree, bool left) const {
    switch (degree) {
    case 0:
        return left ? const_left : const_right;
    case 1:
        return left ? x_left : x_right;
    default:
        return left ? sq_left : sq_right;
    }
}

// tpl is built from the member, since the parameter has been moved from by then; this needs
// template_text declared before tpl in the struct.
KvRun::KvRun(std::string text, const LetterRanges &letter_ranges, const CoefTables &tables)
    : template_text(std::move(text)), tpl(template_text), ranges(letter_ranges), coef(tables) {}

void KvRun::refuse(const std::string &why) const {
    throw Refused("template \"" + to_utf8(template_text) + "\": " + why);
}

void KvRun::add_term(int degree, bool left, const TermRow &row) {
    TermTable &table = terms.of(degree, left);
    if (table.count == term_rows) {
        static const char *const kinds[] = {"constant terms", "x terms", "x^2 terms"};
        refuse(std::string("more than 10 ") + kinds[degree] + " on the " + (left ? "left" : "right") +
               " side of \"=\"");
    }
    table.row[static_cast<std::size_t>(++table.count)] = row;
}

void KvRun::add_mult(const MultRow &row) {
    if (mult.count == mult_rows)
        refuse("more than 10 group multipliers");
    mult.row[static_cast<std::size_t>(++mult.count)] = row;
}

void KvRun::append(int degree, double value) {
    static const char *const names[] = {"coef_A0", "coef_A1", "coef_A2"};
    // The counters start at 0 in each run, even when kl_new keeps old values: new draws overwrite
    // from entry 1 on, and the entries after them keep what they held.
    int &counter = degree == 0 ? coef.n_a0 : degree == 1 ? coef.n_a1 : coef.n_a2;
    auto &table = degree == 0 ? coef.coef_A0 : degree == 1 ? coef.coef_A1 : coef.coef_A2;
    if (counter == ProgramState::table_size)
        refuse(std::string("more than 20 values for ") + names[degree]);
    table[static_cast<std::size_t>(++counter)] = value;
}

void KvRun::append_As(float value) {
    if (coef.n_as == ProgramState::table_size)
        refuse("more than 20 values for coef_As");
    coef.coef_As[static_cast<std::size_t>(++coef.n_as)] = value;
}

KvRun start_run(const ProgramState &s, RandomStream &draws, const std::string &template_text,
                const std::string &param_line) {
    // The tables keep the values of an earlier run only while kl_new is set; entry 0 is never
    // written.
    CoefTables tables;
    tables.coef_A2 = s.coef_A2;
    tables.coef_A1 = s.coef_A1;
    tables.coef_A0 = s.coef_A0;
    tables.coef_As = s.coef_As;
    if (s.kl_new == 0) {
        for (std::size_t i = 1; i <= ProgramState::table_size; ++i) {
            tables.coef_A2[i] = tables.coef_A1[i] = tables.coef_A0[i] = 0;
            tables.coef_As[i] = 0;
        }
    }

    LetterRanges ranges;
    try {
        ranges = read_param_line(param_line);
    } catch (const Refused &refused) {
        throw Refused("template \"" + to_utf8(template_text) + "\": " + refused.what());
    }

    KvRun run(template_text, ranges, tables);
    run.draws = &draws;
    // With eq_pos 0, on_left would be false everywhere and every term would count as a right-side
    // one.
    if (run.tpl.eq_pos() == 0)
        run.refuse("no \"=\" (an equation needs a left and a right side)");
    return run;
}

} // namespace varitask::detail
