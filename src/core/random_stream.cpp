/*
 * Gives each stream object its own clock-seeded or repeatable sequence of draws, with no state
 * shared between objects. A seed passes through splitmix64 once to make state_, and next() then
 * steps state_ unless scripted draws are still queued. In seeded mode seed_ is kept apart from
 * state_, so the state a reseed sets does not depend on how many draws were taken before it.
 */
#include "core/random_stream.h"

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

} // namespace

std::uint64_t RandomStream::clock_seed() {
    return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

RandomStream::RandomStream() {
    seed_state(clock_seed());
}

RandomStream::RandomStream(std::uint64_t seed) {
    set_seed(seed);
}

RandomStream RandomStream::for_variant(std::uint64_t series_seed, int variant) {
    // Two rounds of mixing keep the streams of neighbouring numbers (and seeds) apart.
    std::uint64_t x = series_seed;
    std::uint64_t mixed = splitmix64(x);
    // The cast to 32 bits keeps a negative number from filling the upper half with ones. The
    // multiplier is odd, so different numbers under one series seed give different values here.
    x = mixed ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(variant)) * 0xD6E8FEB86659FD93ULL);
    return RandomStream(splitmix64(x));
}

void RandomStream::seed_state(std::uint64_t seed) {
    std::uint64_t x = seed;
    state_ = splitmix64(x);
}

float RandomStream::next() {
    if (!script_.empty()) {
        float r = script_.front();
        script_.pop_front();
        return r;
    }
    std::uint64_t bits = splitmix64(state_) >> 40; // 24 bits
    return static_cast<float>(bits) / 16777216.0f;
}

int RandomStream::pick(int n) {
    return static_cast<int>(std::floor(static_cast<double>(n) * static_cast<double>(next()))) + 1;
}

void RandomStream::reseed_from_clock() {
    if (seeded_) {
        // The next seed follows from the last one, so a seeded run repeats end to end.
        std::uint64_t x = seed_;
        seed_ = splitmix64(x);
        seed_state(seed_);
        return;
    }
    seed_state(clock_seed());
}

void RandomStream::set_seed(std::uint64_t seed) {
    seeded_ = true;
    seed_ = seed;
    seed_state(seed_);
}

void RandomStream::set_script(const std::vector<double> &draws) {
    script_.clear();
    for (double d : draws) {
        float r = static_cast<float>(d);
        // Keep every draw inside [0, 1) whatever the script says.
        if (!(r >= 0.0f))
            r = 0.0f;
        // Rounding to float can reach 1: 0.99999999999 becomes 1.0f, and pick(6) would then return
        // 7.
        if (r >= 1.0f)
            r = std::nextafter(1.0f, 0.0f);
        script_.push_back(r);
    }
    if (!seeded_)
        set_seed(0);
}

} // namespace varitask
