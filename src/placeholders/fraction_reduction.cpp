#include "placeholders/fraction_reduction.h"

#include "core/number.h"
#include "core/number_text.h"
#include "placeholders/positions.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string_view>

namespace varitask {
namespace {

using detail::Positions;

constexpr std::string_view numerator_marker = "{ch}{12/";
constexpr std::string_view denominator_marker = "{zn}{1"; // "{zn}{12/", or "{zn}{1" + "}"
constexpr std::string_view short_denominator = "{zn}{1";

/// The number run after a marker: at most eleven characters of " 1234567890-+".
struct Run {
    std::string text;
    char stop = '\0'; ///< the character after the run ('\0' at the end of the text)
    long last = 0;    ///< position of its last character (the marker's last one when empty)
};

Run read_run(const Positions &t, long first) {
    Run run;
    long i = first;
    while (run.text.size() < 11 && t.inside(i) &&
           std::string_view(" 1234567890-+").find(t.at(i)) != std::string_view::npos)
        run.text += t.at(i++);
    run.stop = t.at(i);
    run.last = i - 1;
    return run;
}

bool is_zero_numerator(const std::string &run) {
    for (const char *zero : {"0", " 0", "0 ", " 0 ", " 0  ", "  0 ", "  0  "})
        if (run == zero)
            return true;
    return false;
}

/// The run as a whole number. A run that reads 0 counts as 1, or as -1 when it is a lone "-"
/// (so "-x" keeps its sign).
long long run_value(const std::string &run) {
    auto value = static_cast<long long>(text_to_number(run));
    if (value != 0)
        return value;
    std::size_t first = run.find_first_not_of(' ');
    bool digits = run.find_first_of("0123456789") != std::string::npos;
    return !digits && first != std::string::npos && run[first] == '-' ? -1 : 1;
}

/// 1 and -1 before a letter are written "" and "-"; alone (the run ended at "}") "1", "-1".
std::string factor_text(long long value, char stop) {
    if (value == 1)
        return stop == '}' ? "1" : "";
    if (value == -1)
        return stop == '}' ? "-1" : "-";
    return num_to_text(static_cast<double>(value));
}

/// What the pass does at the first numerator marker from `from`. Positions are the text's as it
/// stands before the step.
struct Step {
    enum class Kind { end, skip, zero, reduce };
    Kind kind = Kind::end;
    long num_at = 0, den_at = 0;
    long next = 0; ///< zero: the next numerator marker after the denominator, 0 when there is none
    // reduce: the numerator run and the denominator (run, or marker and run) rewritten
    long num_first = 0, num_len = 0;
    std::string num_text;
    long den_first = 0, den_len = 0;
    std::string den_text;
    long next_from = 0; ///< skip and reduce: where the search goes on, in the text after the step
};

Step step_at(const Positions &t, long from) {
    Step step;
    long num_at = t.find(numerator_marker, from);
    if (num_at == 0)
        return step;
    // The first denominator after this numerator: an element before it whose numerator has
    // another size keeps its own.
    long den_at = t.find(denominator_marker, num_at + static_cast<long>(numerator_marker.size()));
    if (den_at == 0)
        return step; // a numerator without a denominator: the rest stays as it is
    step.num_at = num_at;
    step.den_at = den_at;
    if (t.at(den_at + 6) == '}') {
        step.kind = Step::Kind::skip; // already the short denominator
        step.next_from = den_at + 10;
        return step;
    }
    Run num = read_run(t, num_at + 8);
    Run den = read_run(t, den_at + 8);
    if (is_zero_numerator(num.text)) {
        step.kind = Step::Kind::zero;
        step.next = t.find(numerator_marker, den_at + 10);
        return step;
    }

    long long n = run_value(num.text), d = run_value(den.text);
    long long g = std::gcd(std::llabs(n), std::llabs(d));
    if (g >= 2) {
        n /= g;
        d /= g;
    }
    step.kind = Step::Kind::reduce;
    step.num_first = num_at + 8;
    step.num_len = static_cast<long>(num.text.size());
    step.num_text = factor_text(n, num.stop);
    long shift = static_cast<long>(step.num_text.size()) - step.num_len;
    if (d == 1 && den.stop == '}') {
        // The whole denominator reduced to 1: the short denominator.
        step.den_first = den_at;
        step.den_len = den.last - den_at + 1;
        step.den_text = std::string(short_denominator);
        step.next_from = den_at + shift + 6;
    } else {
        // A denominator 1 before a letter keeps its segment: "{zn}{12/x}". A text that ends
        // inside the marker gets the number at its end.
        step.den_first = std::min(den_at + 8, t.length() + 1);
        step.den_len = static_cast<long>(den.text.size());
        step.den_text = d == 1 ? "" : num_to_text(static_cast<double>(d));
        step.next_from = den_at + shift + 10;
    }
    return step;
}

/// The text of a reduce step from its numerator marker on, as the step leaves it: through the
/// rewritten denominator, then `after` characters of what follows.
std::string rewritten(const Positions &t, const Step &step, long after) {
    std::string piece(t.sub(step.num_at, step.num_first - step.num_at));
    piece += step.num_text;
    piece += t.sub(step.num_first + step.num_len, step.den_first - step.num_first - step.num_len);
    piece += step.den_text;
    piece += t.sub(step.den_first + step.den_len, after);
    return piece;
}

bool numerator_marker_in(const Positions &t, long first, long last) {
    for (long p = first; p <= last; ++p)
        if (t.sub(p, static_cast<long>(numerator_marker.size())) == numerator_marker)
            return true;
    return false;
}

/// True when a pass that starts again from the beginning would find this reduce step's fraction
/// as it left it and go on from the same place: the step again, it changes nothing and the next
/// marker it finds is the same.
bool is_fixed(const Positions &t, const Step &step) {
    std::string piece = rewritten(t, step, 32);
    const Positions w(piece);
    Step again = step_at(w, 1);
    long next_from = step.next_from - step.num_at + 1; // in the piece
    if (again.kind == Step::Kind::reduce) {
        if (again.num_text != w.sub(again.num_first, again.num_len) ||
            again.den_text != w.sub(again.den_first, again.den_len))
            return false;
    } else if (again.kind != Step::Kind::skip) {
        return false;
    }
    return again.next_from == next_from || !numerator_marker_in(w, std::min(again.next_from, next_from),
                                                                std::max(again.next_from, next_from) - 1);
}

} // namespace

// After a fraction with the numerator 0 is removed the pass starts again from the beginning. It
// meets every fraction before the removed one as it left it; up to the first of them that does
// not stay as it is (is_fixed), starting again is going on from there, with the text before it
// as the pass left it, and the pass does just that: it goes back to that fraction, or, when every
// one stays, goes on at the removed fraction's place. The text behind the pass goes to `out`;
// the text ahead is `source` from `base` on, so a step costs the length of its fraction, and
// starting again the length of what is read again, not of the whole text.
std::string reduce_fractions(std::string text) {
    std::string out, source = std::move(text);
    std::size_t base = 0; // the text is out + source[base..]
    long from = 1;        // in the whole text
    bool all_fixed = true;
    // Where starting again goes on: the length of `out` and the search position before the first
    // step that would not be met as it was left.
    std::size_t resume_out = 0;
    long resume_from = 1;
    for (;;) {
        const Positions t(std::string_view(source).substr(base));
        const long behind = static_cast<long>(out.size());
        Step step = step_at(t, std::max(1L, from - behind));
        switch (step.kind) {
        case Step::Kind::end:
            out += t.from(1);
            return out;
        case Step::Kind::skip: {
            long kept = std::min(step.next_from - 1, t.length());
            out += t.sub(1, kept);
            base += static_cast<std::size_t>(kept);
            from = behind + step.next_from;
            break;
        }
        case Step::Kind::zero: {
            // The fraction goes with everything up to the next one; the last takes the rest of
            // the text with it, which becomes " | ".
            out += t.sub(1, step.num_at - 1);
            if (step.next == 0) {
                // " | " may lengthen the number before it: really from the beginning.
                resume_out = 0;
                resume_from = 1;
            } else if (all_fixed) {
                resume_out = out.size();
                resume_from = static_cast<long>(resume_out) + 1;
            }
            std::string again = out.substr(resume_out);
            out.resize(resume_out);
            if (step.next == 0) {
                source = again + " | ";
                base = 0;
            } else {
                // The text read again goes right before the text ahead, over what is behind.
                std::size_t ahead = base + static_cast<std::size_t>(step.next - 1);
                if (again.size() <= ahead) {
                    source.replace(ahead - again.size(), again.size(), again);
                    base = ahead - again.size();
                } else {
                    source = again + source.substr(ahead);
                    base = 0;
                }
            }
            from = resume_from;
            all_fixed = true;
            break;
        }
        case Step::Kind::reduce: {
            if (all_fixed && !is_fixed(t, step)) {
                all_fixed = false;
                resume_out = out.size();
                resume_from = from;
            }
            out += t.sub(1, step.num_at - 1);
            out += rewritten(t, step, 0);
            long consumed = std::min(step.den_first + step.den_len - 1, t.length());
            base += static_cast<std::size_t>(consumed);
            from = behind + step.next_from;
            break;
        }
        }
    }
}

} // namespace varitask
