// Inputs are read only from regular files and only up to the caps of their kind: a device, a
// pipe, a folder or a runaway file is refused by name, at once and with little memory.
#include "program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace varitask::testing {
namespace {

TEST(InputFiles, ADeviceAPipeAFolderOrAFileBeyondItsCapsIsRefusedByName) {
    TempDir dir;
    const std::string block = TempDir::read(shipped_block("lineinye.zbk"));
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.path() / "folder.zbk");
    dir.write("big.zbk", block + std::string((2u << 20) - block.size() + 1, ' '));
    std::size_t first_line = block.find('\n') + 1;
    dir.write("long_line.zbk",
              block.substr(0, first_line) + std::string(70000, 'x') + "\r\n" + block.substr(first_line));
    dir.write("long_line_ok.zbk",
              block.substr(0, first_line) + std::string(60000, ' ') + "\r\n" + block.substr(first_line));
    dir.write("big.csv", std::string((1u << 20) + 1, '\n'));
    std::filesystem::copy_file(shipped_block("lineinye.zbk"), dir.path() / "lineinye.zbk");
    ASSERT_EQ(run_program(dir.path(), {"build", "--block", "lineinye.zbk", "--tasks", "1", "--workdir",
                                       "work", "--series", "s.vtseries", "--seed", "1"})
                  .status,
              0);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    auto block_build = [](const std::string &file) {
        return std::vector<std::string>{"build", "--block", file, "--tasks", "1", "--workdir", "work2"};
    };
    const std::vector<Case> cases{
        {block_build("/dev/zero"), "the block file /dev/zero is not a regular file"},
        {block_build("fifo"), "/fifo is not a regular file"},
        {block_build("folder.zbk"), "folder.zbk is a folder, not a file"},
        {block_build("missing.zbk"), "/missing.zbk does not exist"},
        {block_build("big.zbk"), "/big.zbk is larger than 2 MB"},
        {block_build("long_line.zbk"),
         "/long_line.zbk, line 2, is 70000 bytes long; a line is at most 64 KB"},
        {{"build", "/dev/zero", "--workdir", "work2"}, "the project file /dev/zero is not a regular file"},
        {{"build", "fifo", "--workdir", "work2"}, "/fifo is not a regular file"},
        {{"grade", "s.vtseries", "--class-list", "/dev/zero"},
         "the class list /dev/zero is not a regular file"},
        {{"grade", "s.vtseries", "--class-list", "big.csv"}, "the class list big.csv is larger than 1 MB"},
        {{"grade", "fifo"}, "the series store fifo is not a file"},
        {{"series", "show", "/dev/zero"}, "the series store /dev/zero is not a file"},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        Ran r = run_program(dir.path(), c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "work2" / "kro1.html"));
    }
    // A line within the cap is read as before.
    Ran r = run_program(dir.path(), block_build("long_line_ok.zbk"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("bytes long"), std::string::npos) << r.err;
}

} // namespace
} // namespace varitask::testing
