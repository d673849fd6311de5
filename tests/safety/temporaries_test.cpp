// A run cut short leaves no half-made file in place: a new store appears only whole, and what a
// killed run left under temporary names is cleared by the next run, but only where no running
// press holds it.
#include "program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace varitask::testing {
namespace {

std::vector<std::string> build_args(int variants, const std::vector<std::string> &more = {}) {
    std::vector<std::string> args{
        "build", "--block",    shipped_block("lineinye.zbk"), "--tasks",   "1",   "--seed",
        "5",     "--variants", std::to_string(variants),      "--workdir", "work"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

/// The names in the folder that are temporary files of this program (".NAME.XXXXXX...").
std::vector<std::string> temporaries(const TempDir &dir) {
    std::vector<std::string> found;
    for (const std::string &name : dir.names())
        if (name.rfind(".", 0) == 0)
            found.push_back(name);
    return found;
}

TEST(StoreCreation, ACreationCutShortLeavesNoStoreAndTheSameCommandThenMakesIt) {
    // The file size cap stops the store's first writes: by a signal that kills the run, or as a
    // write error (a full disk) when the signal is ignored.
    struct Case {
        const char *name;
        const char *limit;
    };
    const std::vector<Case> cases{
        {"killed at its first pages", "ulimit -f 16;"},
        {"killed later in its creation", "ulimit -f 32;"},
        {"a write error at its first pages", "trap '' XFSZ; ulimit -f 16;"},
        {"a write error later in its creation", "trap '' XFSZ; ulimit -f 32;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::vector<std::string> args = build_args(2, {"--series", "s.vtseries", "--key-csv", "k.csv"});
        Ran cut = run_program(dir.path(), args, "", c.limit);
        ASSERT_NE(cut.status, 0) << "the size cap did not stop the run";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.vtseries")) << "a store half made is in place";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "k.csv"));

        Ran again = run_program(dir.path(), args);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
        Ran show = run_program(dir.path(), {"series", "show", "s.vtseries"});
        EXPECT_NE(show.out.find("variants 2 (1 to 2)"), std::string::npos) << show.out << show.err;
    }
}

/// A temporary file as a running press holds it: made and locked, until the holder goes.
class HeldTemporary {
public:
    explicit HeldTemporary(const std::filesystem::path &file) : file_(file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldTemporary() { let_go(); }
    void let_go() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

TEST(Temporaries, OneARunningPressHoldsIsLeftAloneAndItsOutputRefusedUntilThatPressEnds) {
    struct Case {
        const char *temporary; // as a running press names it
        std::vector<std::string> args;
        const char *says;
    };
    const std::vector<Case> cases{
        {".x.pdf.Ab12Cd", build_args(1, {"--pdf", "x.pdf"}),
         "--pdf x.pdf is being written by another run now"},
        {".x_otv.pdf.Ab12Cd", build_args(1, {"--pdf", "x.pdf"}),
         "--pdf (its key) x_otv.pdf is being written"},
        {".k.csv.Zz9Yy8", build_args(1, {"--key-csv", "k.csv"}), "--key-csv k.csv is being written"},
        {".s.vtseries.Qq1Ww2", build_args(1, {"--series", "s.vtseries"}),
         "--series s.vtseries is being written"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.temporary);
        TempDir dir;
        std::filesystem::path temporary = dir.path() / c.temporary;
        HeldTemporary held(temporary);
        Ran second = run_program(dir.path(), c.args);
        EXPECT_EQ(second.status, 1);
        EXPECT_NE(second.err.find(c.says), std::string::npos) << second.err;
        EXPECT_TRUE(std::filesystem::exists(temporary)) << "the running press's file was removed";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "work" / "kro1.html"));

        // Once the press is gone (killed), its temporary file is stale: the next run clears it.
        held.let_go();
        Ran next = run_program(dir.path(), c.args);
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_NE(next.err.find("removed 1 temporary file"), std::string::npos) << next.err;
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
    }
}

} // namespace
} // namespace varitask::testing
