// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/regressions.h"
#include "../../fuzzers/targets/dr_ur.h"

#include <gtest/gtest.h>

namespace varitask::fuzz {
namespace {

TEST(FuzzRegressions, DrUr) {
    run_regressions(VARITASK_FIXTURES, "dr_ur", dr_ur_target::run);
}

} // namespace
} // namespace varitask::fuzz
