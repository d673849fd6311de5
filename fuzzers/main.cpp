// One libFuzzer target: VARITASK_FUZZ_HEADER is the header of targets/ that defines
// varitask::fuzz::VARITASK_FUZZ_NAME_target::run.
#include VARITASK_FUZZ_HEADER

#include <cstddef>
#include <cstdint>
#include <string_view>

#define VARITASK_FUZZ_JOIN(a, b) a##b
#define VARITASK_FUZZ_RUN(name) VARITASK_FUZZ_JOIN(name, _target)::run

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace varitask::fuzz;
    VARITASK_FUZZ_RUN(VARITASK_FUZZ_NAME)(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
