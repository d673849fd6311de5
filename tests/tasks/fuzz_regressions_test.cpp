// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/targets/block_header.h"
#include "../../fuzzers/targets/block_records.h"
#include "../../fuzzers/targets/project_file.h"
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

TEST(FuzzRegressions, BlockHeader) { run_regressions("block_header", block_header_target::run); }

TEST(FuzzRegressions, BlockRecords) { run_regressions("block_records", block_records_target::run); }

TEST(FuzzRegressions, ProjectFile) { run_regressions("project_file", project_file_target::run); }

} // namespace
} // namespace varitask::fuzz
