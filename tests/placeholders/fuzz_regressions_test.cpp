// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/targets/scan_placeholders.h"
#include "../../fuzzers/targets/zalepa.h"
#include "../../fuzzers/targets/otv_drob.h"
#include "../../fuzzers/targets/tochka.h"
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

TEST(FuzzRegressions, ScanPlaceholders) { run_regressions("scan_placeholders", scan_placeholders_target::run); }

TEST(FuzzRegressions, Zalepa) { run_regressions("zalepa", zalepa_target::run); }

TEST(FuzzRegressions, OtvDrob) { run_regressions("otv_drob", otv_drob_target::run); }

TEST(FuzzRegressions, Tochka) { run_regressions("tochka", tochka_target::run); }

} // namespace
} // namespace varitask::fuzz
