#include "variants/attempts.h"

#include "core/number.h"
#include "core/number_text.h"
#include "core/refused.h"
#include "fractions/dr_ur.h"
#include "placeholders/zalepa.h"
#include "tasks/task_kinds.h"
#include "variants/answer_words.h"
#include "variants/fractional.h"
#include "variants/inequality_system.h"
#include "variants/term_shuffle.h"

#include <map>

namespace varitask {
namespace {

enum class Entry { fresh, expansion, root_redraw };

/// How an attempt of a kind is solved.
enum class Solving { plain, system, root_drawing, fractional, inequalities };

/// Only kinds a variant builds come to the loop; any other keyword is solved as inequalities.
Solving solving_of(const std::string &keyword) {
    const TaskKind *kind = find_task_kind(keyword);
    if (kind == nullptr || !kind->built || kind->engine == KindEngine::inequality)
        return Solving::inequalities;
    if (kind->engine == KindEngine::kv_ur)
        return kind->system ? Solving::system : Solving::plain;
    return kind->root ? Solving::root_drawing : Solving::fractional;
}

std::string without_leading_blanks(const std::string &text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

void replace_first(std::string &text, const std::string &what, const std::string &with) {
    std::size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}

/// The equation a root drawing asks to solve, from the first rows of factor_table. A combination
/// of rows that gives none leaves the last one as it was.
void derive_equation(ProgramState &s, std::string &derived) {
    auto &t = s.factor_table;
    if (t[2][1].empty()) {
        derived = t[1][1] + "=0";
        return;
    }
    if (!t[3][1].empty())
        return;
    const std::string &k1 = t[1][3], &k2 = t[2][3];
    if (k1 == "1" && k2 == "1") {
        derived = t[1][1] + "=" + t[2][1];
    } else if (k1 == "1" && k2.empty()) {
        derived = t[1][1] + "=(" + t[2][1] + ")^2";
        t[2][3] = "1"; // the right side is then a root's value: it may not be negative
    } else if (k1.empty() && k2 == "1") {
        derived = "(" + t[1][1] + ")^2=" + t[2][1];
        t[1][3] = "1";
    } else if (k1 == "2" && k2 == "2") {
        derived = t[1][2] + "=" + t[2][2];
    }
}

/// Which of the five steps of one factor check applies; `strict` is false for denominators (a
/// root there must be above 0, not only at least 0).
enum class Step { next_row, redraw, go_on };

Step factor_step(const ProgramState &s, Answer &r, double y1, double y2, OptionMode option_mode,
                 bool strict) {
    auto below = [strict](double y) { return strict ? y < 0 : y <= 0; };
    if (s.answer_precision == "n" && below(y2) && below(y1)) {
        r.answer = no_solution();
        return Step::next_row;
    }
    if (below(y2) && below(y1))
        return Step::redraw;
    // A two-letter key marks both roots, so both must stand. With one letter, or with no option
    // list at all, nothing shows the second root as an answer and the one that fails is dropped.
    const bool both_keyed = option_mode == OptionMode::two_letters;
    if (both_keyed && r.second.empty() && y1 > 0)
        return Step::next_row;
    if (both_keyed && y2 <= 0 && y1 > 0)
        return Step::redraw;
    if (below(y1)) {
        r.answer = r.second;
        r.second.clear();
    } else if (below(y2) && (option_mode == OptionMode::none || s.answer_rule == "s")) {
        // The second root fails. With one letter it stays a tempting wrong option; but the key of
        // an open answer names the second answer too, and a sum is made of the roots that stand.
        r.second.clear();
    }
    return Step::go_on;
}

/// The factor checks of a root equation: every root must leave the radicands at least 0 and the
/// denominators' roots above 0.
Rejection factor_checks(ProgramState &s, RandomStream &draws, Answer &r, OptionMode option_mode) {
    const Rejection no_root = "no root of the derived equation fits under its roots";
    auto lost = [&] { return r.answer == no_solution() && s.answer_precision != "n"; };
    for (std::size_t k = 1; k < s.factor_table.size(); ++k) {
        const std::string kind = s.factor_table[k][3];
        if (kind.empty())
            continue;
        if (lost())
            return no_root;
        for (int column : {1, 2}) {
            if ((column == 1 && kind != "1" && kind != "3") || (column == 2 && kind != "2" && kind != "3"))
                continue;
            const std::string factor = s.factor_table[k][column];
            double y1 = polynomial_at(s, draws, factor, text_to_number(r.answer));
            double y2 = r.second.empty() ? -1 : polynomial_at(s, draws, factor, text_to_number(r.second));
            Step step = factor_step(s, r, y1, y2, option_mode, column == 1);
            if (step == Step::redraw)
                return no_root;
            if (lost())
                return no_root;
            if (step == Step::next_row)
                break;
        }
        if (lost())
            return no_root;
    }
    return {};
}

class AttemptLoop {
public:
    AttemptLoop(ProgramState &s, Services &services, RandomStream &draws, OptionMode option_mode,
                PressMemory &memory, const std::string &where)
        : s_(s), services_(services), draws_(draws), option_mode_(option_mode), memory_(memory),
          where_(where) {}

    Rejection plain(const std::string &text) {
        out_.answer = solve_plain(s_, draws_, text, option_mode_, out_.html);
        apply_restriction(s_, draws_, out_.answer);
        return accept(s_, out_.answer, 0);
    }

    Rejection system(const std::string &text);

    Rejection root_drawing() {
        s_.kl_pic = 1;
        out_.html = dr_ur(s_, services_, draws_, s_.root_template, s_.param_line);
        s_.kl_pic = 0;
        derive_equation(s_, memory_.derived);
        if (s_.kl_redo == 0) {
            out_.root_start = true;
            out_.root_question = s_.question_text;
            out_.root_html = out_.html;
        }
        check_mode_ = 2;
        if (memory_.derived.empty())
            throw Refused(where_ +
                          ": its formula gives no equation to solve (a root equation is one element, "
                          "or two joined by \"=\")");
        std::string ignored;
        out_.answer = solve_plain(s_, draws_, memory_.derived, option_mode_, ignored);
        apply_restriction(s_, draws_, out_.answer);
        Rejection why = root_factor_checks();
        return why.empty() ? accept(s_, out_.answer, 2) : why;
    }

    /// Under rule "s" the answer is the sum of the roots: each root is checked under the roots
    /// of the formula on its own, and the sum is made of those that stay.
    Rejection root_factor_checks() {
        Answer &a = out_.answer;
        if (s_.answer_rule != "s" || !is_value(a.root1) || !is_value(a.root2))
            return factor_checks(s_, draws_, a, option_mode_);
        a.answer = a.root1;
        a.second = a.root2;
        Rejection why = factor_checks(s_, draws_, a, option_mode_);
        if (why.empty() && is_value(a.answer) && is_value(a.second))
            a.answer = num_to_text(text_to_number(a.answer) + text_to_number(a.second));
        return why;
    }

    Rejection fractional(const std::string &text) {
        if (!picture_named_) {
            s_.n_pic += 1; // every attempt redraws the same picture
            picture_named_ = true;
        }
        Rejection why = solve_fractional(s_, services_, draws_, text, option_mode_, out_.html, out_.answer);
        if (!why.empty())
            return why;
        apply_restriction(s_, draws_, out_.answer);
        return accept(s_, out_.answer, 0);
    }

    Rejection inequalities(const std::string &text) {
        Rejection why = solve_inequality_system(s_, draws_, text, option_mode_, out_.html, out_.answer);
        if (!why.empty())
            return why;
        apply_restriction(s_, draws_, out_.answer);
        return accept(s_, out_.answer, 0);
    }

    AcceptedTask run(const std::string &keyword, const std::string &shuffle);

private:
    ProgramState &s_;
    Services &services_;
    RandomStream &draws_;
    OptionMode option_mode_;
    PressMemory &memory_;
    const std::string &where_;
    AcceptedTask out_;
    int check_mode_ = 0;
    bool picture_named_ = false;
};

Rejection AttemptLoop::system(const std::string &text) {
    std::size_t p1 = text.find(correct_mark());
    std::size_t p2 = p1 == std::string::npos ? std::string::npos : text.find(second_mark(), p1);
    std::array<std::string, 4> parts, html;
    std::size_t bar = text.find('|');
    parts[1] = text.substr(0, bar);
    if (bar != std::string::npos) {
        std::size_t slash = text.find('\\', bar + 1);
        if (p2 != std::string::npos && slash != std::string::npos) {
            parts[2] = text.substr(bar + 1, slash - bar - 1);
            parts[3] = text.substr(slash + 1);
        } else {
            parts[2] = text.substr(bar + 1);
        }
    }
    double sum = 0;
    Answer last;
    for (std::size_t p = 1; p <= 3; ++p) {
        if (parts[p].empty())
            continue;
        std::string part = "part " + std::to_string(p) + " of the system: ";
        if (parts[p].find(correct_mark()) != std::string::npos)
            return part + "the answer of part 1 it refers to (\"пр\", \"пр2\") is missing";
        s_.kl_urs = 1;
        Answer a = solve_plain(s_, draws_, parts[p], option_mode_, html[p]);
        apply_restriction(s_, draws_, a);
        Rejection why = accept(s_, a, 0);
        s_.kl_urs = 0;
        if (!why.empty())
            return part + why;
        if (a.second == a.answer)
            a.second.clear();
        // Under rule "s" a part's answer already is the sum of its roots and the second answer one
        // of them; adding both would count that root twice.
        sum += text_to_number(a.answer) + (s_.answer_rule == "s" ? 0.0 : text_to_number(a.second));
        out_.roots[1][p] = a.answer;
        out_.roots[2][p] = a.second;
        if (p <= 2 && (a.answer.empty() || a.answer == no_solution()))
            return part + "it has no solution";
        if (p == 1) {
            if (p2 == std::string::npos) {
                parts[3].clear();
                sum = 0;
            }
            if (p1 != std::string::npos && is_value(a.answer)) {
                replace_first(parts[2], correct_mark(), without_leading_blanks(a.answer));
                sum = 0;
            }
            if (p2 != std::string::npos && is_value(a.second)) {
                replace_first(parts[3], second_mark(), without_leading_blanks(a.second));
                sum = 0;
            }
        }
        last = a;
    }
    // The pupil sees every part that the answer is made of.
    out_.html = html[1] + "<br>" + html[2];
    if (!parts[3].empty())
        out_.html += "<br>" + html[3];
    out_.answer = last;
    out_.answer.answer = num_to_text(sum);
    return accept(s_, out_.answer, 0);
}

AcceptedTask AttemptLoop::run(const std::string &keyword, const std::string &shuffle) {
    const Solving solving = solving_of(keyword);
    std::map<Rejection, int> failures;
    Entry entry = Entry::fresh;
    std::string text;
    for (int attempt = 1; attempt <= max_attempts; ++attempt) {
        out_.attempts = attempt;
        Rejection why;
        if (entry == Entry::root_redraw) {
            s_.kl_redo = 1;
            why = root_drawing();
        } else {
            if (entry == Entry::fresh) {
                text = s_.task_template;
                if (shuffle == "s")
                    text = term_shuffle(text, draws_);
                s_.kl_new = 0;
            }
            if (s_.kl_new == 1) {
                s_.display_mode = "x";
                text = s_.task_template;
            }
            if (s_.display_mode == "x") {
                s_.display_mode = "o";
                s_.kl_new = 1;
                text = zalepa(s_, draws_, text, s_.param_line);
            }
            if (solving == Solving::plain) {
                why = plain(text);
            } else if (solving == Solving::system) {
                why = system(text);
            } else if (solving == Solving::root_drawing) {
                s_.n_pic += 1;
                s_.root_template = text;
                s_.kl_redo = 0;
                why = root_drawing();
            } else if (solving == Solving::fractional) {
                why = fractional(text);
            } else {
                why = inequalities(text);
            }
        }
        if (why.empty())
            return out_;
        ++failures[why];
        entry = s_.kl_new == 1 ? Entry::expansion : check_mode_ == 2 ? Entry::root_redraw : Entry::fresh;
    }
    auto worst = failures.begin();
    for (auto f = failures.begin(); f != failures.end(); ++f)
        if (f->second > worst->second)
            worst = f;
    throw Refused(where_ + ": no draw of its numbers passed the checks in " + std::to_string(max_attempts) +
                  " attempts; the check that kept failing: " + worst->first + " (" +
                  std::to_string(worst->second) + " times)");
}

} // namespace

bool is_built_kind(const std::string &keyword) {
    const TaskKind *kind = find_task_kind(keyword);
    return kind != nullptr && kind->built;
}

AcceptedTask run_attempts(ProgramState &s, Services &services, RandomStream &draws,
                          const std::string &keyword, const std::string &shuffle, OptionMode option_mode,
                          PressMemory &memory, const std::string &where) {
    AttemptLoop loop(s, services, draws, option_mode, memory, where);
    return loop.run(keyword, shuffle);
}

} // namespace varitask
