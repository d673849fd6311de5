/*
 * Hands out uniform draws from one generator shared through random_source(). A draw comes from the
 * front of the script while any is left, then from state_, which seed_state sets and each
 * generated draw moves on. Reseeding replaces state_ but leaves the script waiting.
 */
#include "core/random_source.h"

#include <chrono>
#include <cmath>

namespace varitask {
namespace {

std::uint64_t splitmix64(std::uint64_t &x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t clock_seed() {
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

} // namespace

RandomSource::RandomSource() { seed_state(clock_seed()); }

void RandomSource::seed_state(std::uint64_t seed) {
    std::uint64_t x = seed;
    state_ = splitmix64(x);
}

float RandomSource::next() {
    if (!script_.empty()) {
        float r = script_.front();
        script_.pop_front();
        return r;
    }
    // The top 24 bits fit a float exactly, so the largest draw is 16777215/16777216 and 1 never
    // comes out.
    std::uint64_t bits = splitmix64(state_) >> 40; // 24 bits
    return static_cast<float>(bits) / 16777216.0f;
}

int RandomSource::pick(int n) {
    // With n = 6, r = 0.5 gives floor(3) + 1 = 4; r stays below 1, so a positive n is never
    // exceeded.
    return static_cast<int>(std::floor(static_cast<double>(n) * static_cast<double>(next()))) + 1;
}

void RandomSource::reseed_from_clock() {
    if (seeded_) {
        // The next seed follows from the last one, so a seeded run repeats end to end.
        std::uint64_t x = seed_;
        seed_ = splitmix64(x);
        seed_state(seed_);
        return;
    }
    seed_state(clock_seed());
}

void RandomSource::set_seed(std::uint64_t seed) {
    seeded_ = true;
    seed_ = seed;
    seed_state(seed_);
}

void RandomSource::set_script(const std::vector<double> &draws) {
    script_.clear();
    for (double d : draws) {
        float r = static_cast<float>(d);
        // Keep every draw inside [0, 1) whatever the script says.
        if (!(r >= 0.0f))
            r = 0.0f;
        if (r >= 1.0f)
            r = std::nextafter(1.0f, 0.0f);
        script_.push_back(r);
    }
    // An earlier seed keeps its current state; otherwise seed 0 is set, even for an empty script.
    if (!seeded_)
        set_seed(0);
}

RandomSource &random_source() {
    static RandomSource source;
    return source;
}

} // namespace varitask
