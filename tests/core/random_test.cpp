/*
 * Checks RandomSource for the range and grain of its draws, picks from 1 to n, repetition under a
 * seed and the order of script and generator. The seed or script is set on a default-constructed
 * source before the first draw, and that is what makes the results repeatable.
 */
#include "core/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace varitask {
namespace {

TEST(RandomSource, DrawsAreIn01WithTwentyFourBits) {
    RandomSource source;
    source.set_seed(7);
    for (int i = 0; i < 20000; ++i) {
        // A draw of exactly 1 would make a pick computed as floor(n * r) + 1 return n + 1, so the
        // upper bound is strict.
        float r = source.next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        float scaled = r * 16777216.0f;
        ASSERT_EQ(scaled, std::floor(scaled)); // a multiple of 2^-24
    }
}

TEST(RandomSource, PickReachesEveryValue) {
    RandomSource source;
    source.set_seed(11);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int p = source.pick(6);
        ASSERT_GE(p, 1);
        ASSERT_LE(p, 6);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 6u);
}

// Each run draws three rounds of five values with a reseed before each round. Equal runs show that
// the reseeds depend on the seed and not on the time, and the last check that a reseed does not
// restart the same sequence.
TEST(RandomSource, SeededRunRepeatsThroughReseeds) {
    auto run = [](std::uint64_t seed) {
        RandomSource source;
        source.set_seed(seed);
        std::vector<float> draws;
        for (int k = 0; k < 3; ++k) {
            source.reseed_from_clock();
            for (int i = 0; i < 5; ++i)
                draws.push_back(source.next());
        }
        return draws;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
    // Each reseed moves on: the three rounds differ.
    std::vector<float> d = run(42);
    EXPECT_NE(std::vector<float>(d.begin(), d.begin() + 5), std::vector<float>(d.begin() + 5, d.begin() + 10));
}

TEST(RandomSource, ScriptComesFirstInSinglePrecision) {
    RandomSource source;
    source.set_script({0.5, 0.1, 0.25});
    source.reseed_from_clock(); // a reseed does not drop the script
    EXPECT_EQ(source.next(), 0.5f);
    float r = source.next();
    EXPECT_EQ(r, 0.1f);
    EXPECT_NE(static_cast<double>(r), 0.1); // the single-precision 0.1
    EXPECT_EQ(source.pick(10), 3);          // floor(10 * 0.25) + 1
    EXPECT_EQ(source.script_left(), 0u);
    float after = source.next(); // then the seeded generator
    EXPECT_GE(after, 0.0f);
    EXPECT_LT(after, 1.0f);
}

TEST(RandomSource, ScriptedRunAfterTheScriptIsReproducible) {
    RandomSource a, b;
    a.set_script({0.5});
    b.set_script({0.5});
    // Uses up the one scripted value, so the draws compared below come from the generator.
    a.next();
    b.next();
    EXPECT_EQ(a.next(), b.next());
}

} // namespace
} // namespace varitask
