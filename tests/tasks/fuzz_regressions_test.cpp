// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/regressions.h"
#include "../../fuzzers/targets/block_header.h"
#include "../../fuzzers/targets/block_records.h"
#include "../../fuzzers/targets/preview_step.h"
#include "../../fuzzers/targets/project_file.h"

#include <gtest/gtest.h>

namespace varitask::fuzz {
namespace {

TEST(FuzzRegressions, BlockHeader) {
    run_regressions(VARITASK_FIXTURES, "block_header", block_header_target::run);
}

TEST(FuzzRegressions, BlockRecords) {
    run_regressions(VARITASK_FIXTURES, "block_records", block_records_target::run);
}

TEST(FuzzRegressions, PreviewStep) {
    run_regressions(VARITASK_FIXTURES, "preview_step", preview_step_target::run);
}

TEST(FuzzRegressions, ProjectFile) {
    run_regressions(VARITASK_FIXTURES, "project_file", project_file_target::run);
}

} // namespace
} // namespace varitask::fuzz
