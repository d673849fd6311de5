#include "checks/equation_answers.h"

#include "checks/answer_match.h"
#include "checks/real_roots.h"
#include "checks/shown_text.h"
#include "variants/answer_words.h"

#include <optional>
#include <vector>

namespace varitask::checks {
namespace {

using namespace detail;

/// What a rule asks of the roots, in words, for messages.
std::string rule_words(const std::string &rule) {
    if (rule == "p")
        return "rule \"p\" asks for the larger root, positive";
    if (rule == "b")
        return "rule \"b\" asks for the larger root";
    if (rule == "m")
        return "rule \"m\" asks for the smaller root";
    if (rule == "s")
        return "rule \"s\" asks for the sum of the roots";
    return "rule " + quoted(rule) + " asks for a root";
}

/// The fault of a number answer against the roots, or empty.
std::string number_fault(const Polynomial &p, const std::vector<Root> &roots, const AcceptedAnswer &a,
                         Real value) {
    Precision precision(a.precision);
    std::string shown = "the answer " + quoted(a.answer);
    // A degree below 0 is the zero polynomial, true for every x. With a restriction line a number
    // passes here at once, before its precision or rule is looked at.
    if (p.degree() < 0)
        return a.restricted ? ""
                            : shown + " is a number, but it holds for every x: the answer should be " +
                                  quoted(any_number());
    // This must stay ahead of front() and back() below, which need at least one root. A
    // restriction line does not excuse a number here.
    if (roots.empty())
        return shown + " is a number, but it has no real root: the answer should be " + quoted(no_solution());
    if (std::string f = precision.written_fault(a.answer); !f.empty())
        return f;
    // Relies on real_roots giving the roots in ascending order; with a single root both names hold
    // it.
    Real smaller = roots.front().value, larger = roots.back().value;
    // The sum comes from the coefficients, so a double root counts twice: x^2-5x+6 gives 5/1 = 5,
    // and x^2-4x+4 gives 4 although its only root is 2.
    Real sum = p.degree() == 2 ? -p.at(1) / p.at(2) : smaller;
    // Tested on the answer itself and before the restriction is considered, so rule "p" refuses 0
    // and negative roots even where a restriction line would let them match.
    if (a.answer_rule == "p" && value <= 0)
        return shown + " is not positive: rule \"p\" asks for a positive root (" + roots_described(p, roots) +
               ")";
    std::vector<Real> allowed;
    // A restriction line may strike out either root, and which one is not worked out here, so each
    // root is accepted.
    if (a.restricted) {
        for (const Root &r : roots)
            allowed.push_back(r.value);
        if (a.answer_rule == "s")
            allowed.push_back(sum);
    } else if (a.answer_rule == "p" || a.answer_rule == "b") {
        allowed = {larger};
    } else if (a.answer_rule == "m") {
        allowed = {smaller};
    } else if (a.answer_rule == "s") {
        allowed = {sum};
    } else {
        for (const Root &r : roots)
            allowed.push_back(r.value);
    }
    for (Real v : allowed)
        if (precision.matches(value, v))
            return "";
    std::string want = a.restricted          ? "with a restriction line, a root or " + quoted(no_solution())
                       : allowed.size() == 1 ? rule_words(a.answer_rule) + ": " + number(allowed[0])
                                             : rule_words(a.answer_rule);
    return shown + " is not what the equation asks (" + roots_described(p, roots) + "; " + want + ")" +
           precision.described();
}

std::string first_answer_fault(const Polynomial &p, const std::vector<Root> &roots, const AcceptedAnswer &a) {
    std::string answer(trimmed(a.answer));
    // The two wordings are compared before the number is read, because answer_value would refuse
    // them as text.
    if (answer == any_number()) {
        if (p.degree() < 0)
            return "";
        return "the answer is " + quoted(any_number()) + ", but " + roots_described(p, roots);
    }
    if (answer == no_solution()) {
        // Without the degree test an empty root list of the zero polynomial would pass as "no
        // solution", though every x solves it. A restriction line accepts the wording whatever the
        // roots are.
        if (a.restricted || (p.degree() >= 0 && roots.empty()))
            return "";
        return "the answer is " + quoted(no_solution()) + ", but " + roots_described(p, roots) + " (" +
               rule_words(a.answer_rule) + ")";
    }
    if (answer.empty())
        return "the answer is empty";
    std::optional<Real> value = answer_value(a.answer);
    if (!value)
        return "the answer " + quoted(a.answer) + " is not a number";
    return number_fault(p, roots, a, *value);
}

std::string second_answer_fault(const Polynomial &p, const std::vector<Root> &roots,
                                const AcceptedAnswer &a) {
    std::string second(trimmed(a.second_answer));
    if (a.option_mode == OptionMode::one_letter || second.empty() || second == no_solution() ||
        second == any_number() || p.degree() < 0)
        return "";
    std::optional<Real> value = answer_value(a.second_answer);
    if (!value)
        return "the second answer " + quoted(a.second_answer) + " is not a number";
    Precision precision(a.precision);
    for (const Root &r : roots)
        if (precision.matches(*value, r.value))
            return "";
    return "the second answer " + quoted(a.second_answer) + ", which the key shows too, is not a root (" +
           roots_described(p, roots) + ")";
}

/// Empty when the reading is an equation the engine can solve; else the fault.
std::string equation_fault(const ShownEquation &eq, const std::string &where) {
    if (!eq.ok())
        return eq.error;
    if (eq.relation != Relation::equal)
        return where + " is an inequality (" + relation_text(eq.relation) + "), not an equation";
    if (eq.poly.degree() > 2)
        return where + " has x to the power " + std::to_string(eq.poly.degree()) +
               " as a pupil reads it; the engine solves no more than x^2 and reads such a template otherwise";
    return "";
}

std::string shown_equation_words(std::string_view text) {
    return "the shown equation " + quoted(text);
}

} // namespace

std::string verify_answer(const ShownEquation &eq, const AcceptedAnswer &a) {
    std::string where = shown_equation_words(eq.text);
    // The message from equation_fault is returned as it is, since it names the equation itself
    // where needed; the later ones get the prefix here.
    if (std::string f = equation_fault(eq, where); !f.empty())
        return f;
    std::vector<Root> roots = real_roots(eq.poly);
    if (std::string f = first_answer_fault(eq.poly, roots, a); !f.empty())
        return where + ": " + f;
    if (std::string f = second_answer_fault(eq.poly, roots, a); !f.empty())
        return where + ": " + f;
    return "";
}

std::string verify_system_answer(std::string_view html, const AcceptedAnswer &a) {
    std::string where = "the shown system " + quoted(html);
    std::vector<std::string> parts = split_shown_parts(html);
    if (parts.size() < 2)
        return where + " has one part only (a system shows part 1 + \"<br>\" + part 2)";
    // After the loop this holds the reading of the last part, whose roots give the answer. The
    // test above ensures the loop has run at least twice.
    ShownEquation last;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        last = read_shown_equation(parts[k]);
        if (std::string f = equation_fault(last, shown_equation_words(parts[k])); !f.empty())
            return where + ", part " + std::to_string(k + 1) + ": " + f;
    }
    std::vector<Root> roots = real_roots(last.poly);
    std::string part = "its last part " + quoted(parts.back());
    if (last.poly.degree() < 0)
        return where + ": " + part + " holds for every x, so its roots have no sum";
    if (roots.empty())
        return where + ": " + part + " has no real root, so there is no sum of roots to answer";
    std::vector<Real> allowed;
    // Adding the listed roots differs from rule "s" of a single equation: x^2-4x+4 gives 2 here
    // and 4 there. x^2-5x+6 gives 5 in both.
    Real all = 0;
    for (const Root &r : roots)
        all += r.value; // a double root once, as the builder adds it
    allowed.push_back(all);
    // With one root the sum is already that root, so only two roots add anything to accept.
    if (a.restricted && roots.size() == 2) {
        allowed.push_back(roots[0].value);
        allowed.push_back(roots[1].value);
    }
    // A system has no accepted wording: "no solution" fails here as not a number, with a
    // restriction line too.
    std::optional<Real> value = answer_value(a.answer);
    if (!value)
        return where + ": the answer " + quoted(a.answer) + " is not a number (a system answers a sum)";
    Precision precision(a.precision);
    if (std::string f = precision.written_fault(a.answer); !f.empty())
        return where + ": " + f;
    if (a.answer_rule == "p" && *value <= 0)
        return where + ": the answer " + quoted(a.answer) + " is not positive (rule \"p\")";
    for (Real v : allowed)
        if (precision.matches(*value, v))
            return "";
    return where + ": the answer " + quoted(a.answer) + " should be the sum of the roots of " + part + ", " +
           number(all) + " (" + roots_described(last.poly, roots) + ")" + precision.described();
}

} // namespace varitask::checks
