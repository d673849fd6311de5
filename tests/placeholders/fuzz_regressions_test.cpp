// The inputs the fuzzers once failed on (tests/fixtures/fuzz/TARGET/), through the fuzzers' own
// harness: each must end in a result or a refusal with a message.
#include "../../fuzzers/regressions.h"
#include "../../fuzzers/targets/otv_drob.h"
#include "../../fuzzers/targets/scan_placeholders.h"
#include "../../fuzzers/targets/tochka.h"
#include "../../fuzzers/targets/zalepa.h"

#include <gtest/gtest.h>

namespace varitask::fuzz {
namespace {

TEST(FuzzRegressions, ScanPlaceholders) {
    run_regressions(VARITASK_FIXTURES, "scan_placeholders", scan_placeholders_target::run);
}

TEST(FuzzRegressions, Zalepa) {
    run_regressions(VARITASK_FIXTURES, "zalepa", zalepa_target::run);
}

TEST(FuzzRegressions, OtvDrob) {
    run_regressions(VARITASK_FIXTURES, "otv_drob", otv_drob_target::run);
}

TEST(FuzzRegressions, Tochka) {
    run_regressions(VARITASK_FIXTURES, "tochka", tochka_target::run);
}

} // namespace
} // namespace varitask::fuzz
