// Inputs that were taken wrongly, or refused with a misleading message, now refused clearly.
#include "program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace varitask::testing {
namespace {

TEST(MinorRefusals, EachIsRefusedWithAMessageThatSaysWhatAndWhere) {
    const std::string block = TempDir::read(shipped_block("lineinye.zbk"));
    std::string with_nul = block;
    std::size_t question = with_nul.find("\n!");
    ASSERT_NE(question, std::string::npos);
    with_nul.insert(question + 3, std::string("\0", 1));
    const int nul_line = 1 + static_cast<int>(std::count(block.begin(), block.begin() + question + 1, '\n'));
    struct Case {
        const char *name;
        std::function<void(TempDir &)> setup;
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<std::string> build{"build", "--block", "b.zbk", "--tasks", "1", "--workdir", "work"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = build;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    int held = -1;
    const std::vector<Case> cases{
        {"a variant number beyond an int",
         {},
         with({"--start", "2147483647", "--variants", "2"}),
         "--start 2147483647 with --variants 2 numbers variants beyond 2147483647"},
        {"a block count below 0",
         [](TempDir &d) { d.write("p.zpj", " -1\r\nend\r\n"); },
         {"build", "p.zpj", "--workdir", "work"},
         "the project has \"-1\" blocks; a project holds 0 to 10"},
        {"a NUL byte in a question line", [&](TempDir &d) { d.write("b.zbk", with_nul); }, build,
         "/b.zbk, line " + std::to_string(nul_line) + ", holds a NUL byte"},
        {"a scan named with a leading -",
         [](TempDir &d) { d.write("-dash.png", "x"); },
         {"grade", "s.vtseries", "-dash.png"},
         "a file named -dash.png goes after \"--\""},
        {"a store another press continues now",
         [&](TempDir &d) {
             held = ::open((d.path() / "s.vtseries").c_str(), O_RDONLY);
             ::flock(held, LOCK_EX);
         },
         with({"--series", "s.vtseries"}),
         "the series store s.vtseries is being continued by another press now"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("b.zbk", block);
        ASSERT_EQ(run_program(dir.path(), with({"--series", "s.vtseries", "--seed", "1"})).status, 0);
        std::filesystem::remove_all(dir.path() / "work");
        const std::string store = TempDir::read(dir.path() / "s.vtseries");
        if (c.setup)
            c.setup(dir);
        Ran r = run_program(dir.path(), c.args);
        if (held >= 0)
            ::close(held);
        held = -1;
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "work" / "kro1.html"));
        EXPECT_EQ(TempDir::read(dir.path() / "s.vtseries"), store);
    }
}

} // namespace
} // namespace varitask::testing
