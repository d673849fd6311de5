#include "placeholders/fraction_reduction.h"

#include "core/number.h"
#include "core/number_text.h"
#include "placeholders/positions.h"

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

} // namespace

std::string reduce_fractions(std::string text) {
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

} // namespace varitask
