// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/regressions.h"
#include "../../fuzzers/targets/kv_ur.h"
#include "../../fuzzers/targets/param_line.h"

#include <gtest/gtest.h>

namespace varitask::fuzz {
namespace {

TEST(FuzzRegressions, ParamLine) {
    run_regressions(VARITASK_FIXTURES, "param_line", param_line_target::run);
}

TEST(FuzzRegressions, KvUr) {
    run_regressions(VARITASK_FIXTURES, "kv_ur", kv_ur_target::run);
}

} // namespace
} // namespace varitask::fuzz
