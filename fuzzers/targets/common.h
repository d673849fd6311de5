#pragma once

// What every target shares: how an input is cut into the engine's arguments, a random stream
// that draws the same for the same input, and the one outcome besides success that a text may
// have: a refusal with a message. Anything else (a crash, a sanitizer report, another exception,
// a hang) is a finding.

#include "core/random_stream.h"
#include "core/refused.h"
#include "core/state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace varitask::fuzz {

/// Texts longer than this are cut: the fuzzers run with -max_len up to it, and the long-input
/// tests show what the engines do past 100 KB.
inline constexpr std::size_t max_input = 128 * 1024;

/// The input's first byte as flags for the engine's mode, and the rest.
struct Moded {
    unsigned mode = 0;
    std::string_view rest;
};

inline Moded take_mode(std::string_view input) {
    if (input.empty())
        return {};
    return {static_cast<unsigned char>(input[0]), input.substr(1)};
}

/// The text before the first line feed and the text after it (nothing when there is none).
inline std::pair<std::string_view, std::string_view> split_line(std::string_view input) {
    std::size_t lf = input.find('\n');
    if (lf == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, lf), input.substr(lf + 1)};
}

/// A stream seeded from the input itself, so one input always draws the same values.
inline RandomStream seed_from(std::string_view input) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : input)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return RandomStream(h);
}

/// Coefficient tables as a run leaves them: values of every kind in the entries the
/// placeholders can name (1..9), some of them zero.
inline void fill_tables(ProgramState &s) {
    static const double values[] = {0, 3, -2, 0.5, -7.25, 12, 0, 1, -1, 1e-5};
    for (std::size_t k = 1; k <= 9; ++k) {
        s.coef_A0[k] = values[k];
        s.coef_A1[k] = -values[10 - k];
        s.coef_A2[k] = values[(k * 3) % 10];
        s.coef_As[k] = static_cast<float>(values[(k * 7) % 10] / 3);
    }
}

/// Runs one engine call: a refusal is an answer, but it must say what is wrong.
template <typename F> void expect_done_or_refused(F &&call) {
    try {
        call();
    } catch (const Refused &refused) {
        if (std::string_view(refused.what()).empty()) {
            std::fputs("a refusal without a message\n", stderr);
            std::abort();
        }
    }
}

} // namespace varitask::fuzz
