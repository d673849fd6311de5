/*
 * Checks that run_operation keeps the changes of a successful operation and returns an empty
 * message, while a Refused leaves the state untouched and yields its text.
 */
#include "core/operation.h"
#include "core/state.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(Operation, RefusalLeavesTheStateAsItWas) {
    ProgramState s;
    s.n_vop = 2;
    std::string message = run_operation(s, [](ProgramState &w) {
        w.n_vop = 9;
        throw Refused("no");
    });
    EXPECT_EQ(message, "no");
    EXPECT_EQ(s.n_vop, 2);
    EXPECT_TRUE(run_operation(s, [](ProgramState &w) { w.n_vop = 3; }).empty());
    EXPECT_EQ(s.n_vop, 3);
}

} // namespace
} // namespace varitask
