#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace varitask {

/// The one program-wide random source: uniform draws in [0, 1) with 24-bit resolution.
///
/// Three modes. Clock mode (the default) reseeds from the time of day where the rules say so.
/// Seeded mode: given a seed, every reseed derives the next seed from it, so a seeded run
/// repeats exactly. Scripted mode: a list of draws returned in order (each rounded to single
/// precision, as every draw is), after which the seeded generator goes on.
class RandomSource {
public:
    RandomSource();

    /// A fresh draw r in [0, 1), single precision.
    float next();

    /// A pick among n: floor(n * r) + 1.
    int pick(int n);

    /// Reseed from the time of day; in seeded or scripted mode, derive the next seed instead.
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

/// The program's source. Everything that draws takes it from here.
RandomSource &random_source();

} // namespace varitask
