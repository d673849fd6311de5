// An output never replaces an input of the same command, nor another output: however the two are
// named (another spelling, a link), the command is refused, naming both, before it writes anything.
#include "program.h"

#include <gtest/gtest.h>

#include <functional>

namespace varitask::testing {
namespace {

/// A folder with a block, a project of it, a series store and a class list.
struct Inputs {
    TempDir dir;
    std::filesystem::path block, project, store, class_list;

    Inputs() {
        block = dir.write("b.zbk", TempDir::read(shipped_block("lineinye.zbk")));
        std::filesystem::create_directories(dir.path() / "projects");
        // A copy: a press that wrote through to a block must not reach the shipped ones.
        std::filesystem::copy(std::filesystem::path(VARITASK_DATA) / "blocks", dir.path() / "blocks");
        project = dir.write("projects/p.zpj",
                            TempDir::read(std::filesystem::path(VARITASK_DATA) / "projects" / "demo.zpj"));
        class_list = dir.write("class.csv", "1;Анна\n2;Борис\n");
        Ran r = run_program(dir.path(), {"build", "--block", "b.zbk", "--tasks", "1", "--seed", "3",
                                         "--workdir", "work", "--series", "s.vtseries"});
        EXPECT_EQ(r.status, 0) << r.err;
        store = dir.path() / "s.vtseries";
        std::filesystem::create_symlink("s.vtseries", dir.path() / "link.vtseries");
        std::filesystem::create_hard_link(block, dir.path() / "hard.zbk");
    }
};

TEST(ClashingPaths, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        std::string says; // both names, as the message gives them
    };
    const std::vector<std::string> block{"build", "--block", "b.zbk", "--tasks", "1", "--workdir", "work"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = block;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const std::vector<Case> cases{
        {{"grade", "s.vtseries", "--csv", "s.vtseries"}, "--csv s.vtseries is the series store s.vtseries"},
        {{"grade", "s.vtseries", "--boxes", "./s.vtseries"}, "--boxes ./s.vtseries is the series store"},
        {{"grade", "link.vtseries", "--csv", "s.vtseries"},
         "--csv s.vtseries is the series store link.vtseries"},
        {{"grade", "s.vtseries", "--class-list", "class.csv", "--csv", "class.csv"},
         "--csv class.csv is --class-list class.csv"},
        {{"grade", "s.vtseries", "--csv", "t.csv", "--boxes", "./t.csv"},
         "--csv and --boxes name the same file"},
        {with({"--key-csv", "b.zbk"}), "--key-csv b.zbk is the block /"},
        {with({"--moodle", "hard.zbk"}), "--moodle hard.zbk is the block /"},
        {with({"--series", "x/../b.zbk"}), "--series x/../b.zbk is the block /"},
        {with({"--pdf", "x.pdf", "--key-csv", "x_otv.pdf"}),
         "--pdf (its key) and --key-csv name the same file"},
        {{"build", "projects/p.zpj", "--workdir", "work", "--moodle", "projects/p.zpj"},
         "--moodle projects/p.zpj is the project projects/p.zpj"},
        {{"build", "projects/p.zpj", "--workdir", "work", "--key-csv", "blocks/lineinye.zbk"},
         "--key-csv blocks/lineinye.zbk is the block"},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        Inputs in;
        std::filesystem::create_directories(in.dir.path() / "x");
        const std::string store = TempDir::read(in.store), block_bytes = TempDir::read(in.block),
                          project = TempDir::read(in.project), class_list = TempDir::read(in.class_list);
        std::vector<std::string> before = in.dir.names();
        Ran r = run_program(in.dir.path(), c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(TempDir::read(in.store), store);
        EXPECT_EQ(TempDir::read(in.block), block_bytes);
        EXPECT_EQ(TempDir::read(in.project), project);
        EXPECT_EQ(TempDir::read(in.class_list), class_list);
        EXPECT_EQ(in.dir.names(), before);
        EXPECT_FALSE(std::filesystem::exists(in.dir.path() / "work" / "kro2.html"));
    }
}

} // namespace
} // namespace varitask::testing
