// What a command prints is checked to the end: a write to standard output that fails (a full
// disk) is an error naming standard output, never a partial output with exit status 0.
#include "program.h"

#include <gtest/gtest.h>

namespace varitask::testing {
namespace {

TEST(StandardOutput, AFailedWriteIsAnErrorNamingStandardOutput) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string block = shipped_block("lineinye.zbk");
    ASSERT_EQ(
        run_program(dir.path(), {"build", "--block", block, "--tasks", "1,2", "--seed", "4", "--workdir",
                                 "work", "--pdf", "x.pdf", "--sheets", "--series", "s.vtseries"})
            .status,
        0);
    const std::vector<std::vector<std::string>> commands{
        {"sheets", "layout", "s.vtseries"},
        {"series", "show", "s.vtseries"},
        {"eval", "number", "2 3"},
        {"build", "--block", block, "--tasks", "1", "--seed", "4", "--workdir", "work2"},
        {"preview", block, "--task", "1", "--workdir", "work3"},
        {"check", block, "--runs", "2", "--seed", "1"},
    };
    for (const std::vector<std::string> &args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        Ran full = run_program(dir.path(), args, "> /dev/full");
        Ran fine = run_program(dir.path(), args);
        ASSERT_EQ(fine.status, 0) << fine.err;
        ASSERT_FALSE(fine.out.empty());
        EXPECT_NE(full.status, 0);
        EXPECT_NE(full.err.find("varitask: standard output cannot be written"), std::string::npos)
            << full.err;
    }
}

} // namespace
} // namespace varitask::testing
