#pragma once

#include "core/random_stream.h"
#include "core/state.h"
#include "engine/kv_run.h"
#include "engine/multipliers.h"
#include "engine/term_scanner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace varitask::detail {

inline void PrintTo(const TermRow &r, std::ostream *os) {
    *os << "{partner " << r.partner << ", value " << r.value << ", group " << r.group << ", closing "
        << r.closing << "}";
}

inline void PrintTo(const MultRow &r, std::ostream *os) {
    *os << "{value " << r.value << ", group " << r.group << ", power " << r.power << "}";
}

} // namespace varitask::detail

namespace varitask::testing {

/// A parameter line whose letters always draw these values (width 0, start = value).
inline std::string values_line(double a, double b, double c, double d, double e, double f, double g) {
    auto n = [](double v) {
        std::string t = std::to_string(v);
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.')
            t.pop_back();
        return t;
    };
    return "a=0;as=" + n(a) + ";b=0;bs=" + n(b) + ";c=0;cs=" + n(c) + ";d=0;ds=" + n(d) + ";e=0;es=" + n(e) +
           ";f=0;fs=" + n(f) + ";fz=1;g=0;gs=" + n(g) + ";gz=1;";
}

/// a = 5, b = -7, c = 3, d = -2, e = 4, f = 1.5, g = 1.2 on every draw.
inline const std::string plain_values = values_line(5, -7, 3, -2, 4, 1.5, 1.2);

/// The rows 1..count of a table.
inline std::vector<detail::TermRow> rows(const detail::TermTable &t) {
    return {t.row.begin() + 1, t.row.begin() + 1 + t.count};
}

inline std::vector<detail::MultRow> rows(const detail::MultTable &t) {
    return {t.row.begin() + 1, t.row.begin() + 1 + t.count};
}

/// A run through the term scanner, and with `multipliers` through both passes of multipliers
/// and placeholders as well. The letters are drawn from `draws`, which the run keeps pointing at.
inline detail::KvRun scanned(RandomStream &draws, const std::string &tpl,
                             const std::string &line = plain_values, bool multipliers = false,
                             const ProgramState &s = ProgramState()) {
    detail::KvRun run = detail::start_run(s, draws, tpl, line);
    detail::term_scan(run);
    if (multipliers) {
        detail::multiplier_pass(run);
        detail::placeholder_pass(run);
    }
    return run;
}

} // namespace varitask::testing
