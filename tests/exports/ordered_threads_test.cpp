#include "exports/ordered_threads.h"

#include "core/refused.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace varitask {
namespace {

Variant numbered(int n) {
    Variant v;
    v.number_text = std::to_string(n);
    return v;
}

// Variants take uneven times: the results still come in the order the variants were added, the
// joining on the caller's thread, with only a few variants in flight at once.
TEST(OrderedThreads, ResultsComeInTheOrderAddedWhateverTheThreads) {
    for (int threads : {1, 2, 4, 0}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        std::vector<std::string> taken;
        std::atomic<int> in_flight{0}, most{0};
        const std::thread::id caller = std::this_thread::get_id();
        {
            OrderedThreads<std::string> pool(
                threads,
                [&] {
                    auto random = std::make_shared<std::mt19937>(7);
                    return [&, random](const Variant &v) {
                        int now = ++in_flight;
                        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);)
                            ;
                        std::this_thread::sleep_for(std::chrono::microseconds((*random)() % 2000));
                        --in_flight;
                        return v.number_text;
                    };
                },
                [&](std::string r) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    taken.push_back(std::move(r));
                });
            for (int i = 0; i < 40; ++i)
                pool.add(numbered(i));
            pool.finish();
        }
        ASSERT_EQ(taken.size(), 40u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(taken[static_cast<std::size_t>(i)], std::to_string(i));
        EXPECT_LE(most.load(), std::max(1, threads));
    }
}

TEST(OrderedThreads, AWorkersFailureIsThrownOnTheCallersThread) {
    struct Case {
        const char *where;
        bool in_making;
    };
    for (const Case c : {Case{"in a variant", false}, Case{"making the worker", true}}) {
        SCOPED_TRACE(c.where);
        std::vector<std::string> taken;
        OrderedThreads<std::string> pool(
            2,
            [&]() -> OrderedThreads<std::string>::Worker {
                if (c.in_making)
                    throw Refused("no fonts");
                return [](const Variant &v) {
                    if (v.number_text == "3")
                        throw Refused("variant 3 cannot be drawn");
                    return v.number_text;
                };
            },
            [&](std::string r) { taken.push_back(std::move(r)); });
        try {
            for (int i = 0; i < 20; ++i)
                pool.add(numbered(i));
            pool.finish();
            ADD_FAILURE() << "not refused";
        } catch (const Refused &e) {
            EXPECT_EQ(std::string(e.what()), c.in_making ? "no fonts" : "variant 3 cannot be drawn");
        }
        EXPECT_LE(taken.size(), 3u) << "nothing after the failure is taken";
    }
}

} // namespace
} // namespace varitask
