/*
 * Checks the random stream that the engine draws from: the range and grain of its values, picking
 * from 1 to n, repetition under a seed, scripted draws, and separate streams per variant. Scripted
 * values come out first and the generator takes over once they are used up. Fixed seeds or scripts
 * keep the expected results repeatable.
 */
#include "core/random_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace varitask {
namespace {

// 16777216 is 2^24. Multiplying a float by a power of two is exact here, so a draw with finer bits
// would leave a fraction and differ from its floor.
TEST(RandomStream, DrawsAreIn01WithTwentyFourBits) {
    RandomStream draws(7);
    for (int i = 0; i < 20000; ++i) {
        float r = draws.next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        float scaled = r * 16777216.0f;
        ASSERT_EQ(scaled, std::floor(scaled)); // a multiple of 2^-24
    }
}

// Both ends have to be reachable: the set must hold six values while the asserts keep them within
// 1 to 6.
TEST(RandomStream, PickReachesEveryValue) {
    RandomStream draws(11);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int p = draws.pick(6);
        ASSERT_GE(p, 1);
        ASSERT_LE(p, 6);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(RandomStream, SeededRunRepeatsThroughReseeds) {
    auto run = [](std::uint64_t seed) {
        RandomStream stream;
        stream.set_seed(seed);
        std::vector<float> draws;
        for (int k = 0; k < 3; ++k) {
            // With a seed set, the reseed must not bring in the clock, or two runs with seed 42
            // would differ.
            stream.reseed_from_clock();
            for (int i = 0; i < 5; ++i)
                draws.push_back(stream.next());
        }
        return draws;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
    // Each reseed moves on: the three rounds differ.
    std::vector<float> d = run(42);
    EXPECT_NE(std::vector<float>(d.begin(), d.begin() + 5),
              std::vector<float>(d.begin() + 5, d.begin() + 10));
}

TEST(RandomStream, ScriptComesFirstInSinglePrecision) {
    RandomStream draws;
    draws.set_script({0.5, 0.1, 0.25});
    draws.reseed_from_clock(); // a reseed does not drop the script
    EXPECT_EQ(draws.next(), 0.5f);
    float r = draws.next();
    EXPECT_EQ(r, 0.1f);
    EXPECT_NE(static_cast<double>(r), 0.1); // the single-precision 0.1
    EXPECT_EQ(draws.pick(10), 3);           // floor(10 * 0.25) + 1
    EXPECT_EQ(draws.script_left(), 0u);
    float after = draws.next(); // then the seeded generator
    EXPECT_GE(after, 0.0f);
    EXPECT_LT(after, 1.0f);
}

// Neither stream gets a seed, so the equal second draws show that setting a script also fixes what
// the generator yields after it.
TEST(RandomStream, ScriptedRunAfterTheScriptIsReproducible) {
    RandomStream a, b;
    a.set_script({0.5});
    b.set_script({0.5});
    a.next();
    b.next();
    EXPECT_EQ(a.next(), b.next());
}

TEST(RandomStream, StreamOfAVariantFollowsTheSeedAndTheNumber) {
    // The stream is taken by value, so the draws advance the function's own copy.
    auto first_draws = [](RandomStream draws) {
        std::vector<float> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(draws.next());
        return out;
    };
    const struct {
        std::uint64_t seed;
        int variant;
    } cases[] = {{0, 1}, {42, 1}, {42, 2}, {42, 3}, {43, 1}, {43, 2}, {7, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", variant " + std::to_string(c.variant));
        std::vector<float> draws = first_draws(RandomStream::for_variant(c.seed, c.variant));
        EXPECT_TRUE(RandomStream::for_variant(c.seed, c.variant).is_deterministic());
        EXPECT_EQ(first_draws(RandomStream::for_variant(c.seed, c.variant)), draws); // it repeats
        // Compares each pair of seed and variant with the six others. Neighbours such as (42, 2)
        // and (43, 1) are included, which a plain sum of seed and number would map to the same
        // stream.
        for (const auto &other : cases) {
            if (other.seed == c.seed && other.variant == c.variant)
                continue;
            EXPECT_NE(first_draws(RandomStream::for_variant(other.seed, other.variant)), draws)
                << "seed " << other.seed << ", variant " << other.variant;
        }
    }
}

} // namespace
} // namespace varitask
