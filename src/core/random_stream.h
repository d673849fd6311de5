#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace varitask {

/// A stream of uniform draws in [0, 1) with 24-bit resolution. Everything that draws takes one
/// as a parameter: a variant draws from its own stream, the preview from the window's.
///
/// Three modes. Clock mode reseeds from the time of day where the rules say so. Seeded mode:
/// every reseed derives the next seed from the last, so a seeded stream repeats exactly.
/// Scripted mode: a list of draws returned in order (each rounded to single precision, as every
/// draw is), after which the seeded generator goes on.
class RandomStream {
public:
    /// Clock mode, seeded from the time of day.
    RandomStream();

    /// Seeded mode.
    explicit RandomStream(std::uint64_t seed);

    /// The stream of one variant of a series: seeded from the series seed and the variant's
    /// number, so variant K draws the same in a series of any length, alone or on any thread.
    static RandomStream for_variant(std::uint64_t series_seed, int variant);

    /// A seed from the time of day, for a series that was given none.
    static std::uint64_t clock_seed();

    /// A fresh draw r in [0, 1), single precision.
    float next();

    /// A pick among n: floor(n * r) + 1.
    int pick(int n);

    /// Where the rules reseed from the time of day: in clock mode from the clock, in seeded or
    /// scripted mode the next seed is derived from the last instead.
    void reseed_from_clock();

    /// Seeded mode from now on.
    void set_seed(std::uint64_t seed);

    /// Scripted mode: these draws come first, in order, then the seeded generator (seed 0
    /// unless a seed was given).
    void set_script(const std::vector<double> &draws);

    bool is_deterministic() const { return seeded_; }
    std::size_t script_left() const { return script_.size(); }

private:
    void seed_state(std::uint64_t seed);

    std::uint64_t state_ = 0;
    std::uint64_t seed_ = 0;
    bool seeded_ = false;
    std::deque<float> script_;
};

} // namespace varitask
