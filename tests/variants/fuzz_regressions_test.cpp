// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/regressions.h"
#include "../../fuzzers/targets/build_variant.h"
#include "../../fuzzers/targets/read_content.h"

#include <gtest/gtest.h>

namespace varitask::fuzz {
namespace {

TEST(FuzzRegressions, BuildVariant) {
    run_regressions(VARITASK_FIXTURES, "build_variant", build_variant_target::run);
}
TEST(FuzzRegressions, ReadContent) {
    run_regressions(VARITASK_FIXTURES, "read_content", read_content_target::run);
}

} // namespace
} // namespace varitask::fuzz
