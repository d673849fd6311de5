// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/targets/param_line.h"
#include "../../fuzzers/targets/kv_ur.h"
#include "../../fuzzers/regressions.h"

#include <gtest/gtest.h>

namespace varitask::fuzz {
namespace {

template <typename Run> void run_regressions(const std::string &target, Run run) {
    for (const auto &[name, bytes] : regression_inputs(VARITASK_FIXTURES, target)) {
        SCOPED_TRACE(target + "/" + name);
        EXPECT_NO_THROW(run(bytes));
    }
}

TEST(FuzzRegressions, ParamLine) { run_regressions("param_line", param_line_target::run); }

TEST(FuzzRegressions, KvUr) { run_regressions("kv_ur", kv_ur_target::run); }

} // namespace
} // namespace varitask::fuzz
