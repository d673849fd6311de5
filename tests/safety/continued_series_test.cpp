// A series continued into its store keeps everything the earlier presses wrote: the files of the
// whole series hold every variant, as one press of the whole series writes them.
#include "program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace varitask::testing {
namespace {

std::vector<std::string> build_args(const std::string &block, int variants,
                                    const std::vector<std::string> &more) {
    std::vector<std::string> args{"build",
                                  "--block",
                                  block,
                                  "--tasks",
                                  "1,2,3",
                                  "--seed",
                                  "5",
                                  "--date",
                                  "21.12.2005",
                                  "--variants",
                                  std::to_string(variants),
                                  "--workdir",
                                  "work"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(ContinuedSeries, EveryFileOfTheSeriesHoldsEveryVariantAsOnePressWritesThem) {
    if (!have_tool("pdftotext"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::vector<std::string> exports{"--pdf", "x.pdf",    "--sheets", "--answers-file", "--key-csv",
                                           "k.csv", "--moodle", "m.xml",    "--series",       "s.vtseries"};
    struct Case {
        const char *name;
        std::vector<int> presses; // variants of each press into the store
        bool killed = false; // the first press was killed: its store holds variants, no export is written
    };
    const std::vector<Case> cases{
        {"3 then 2", {3, 2}},
        {"1, 1, then 3", {1, 1, 3}},
        {"a first press killed after its variants were stored", {2, 3}, true},
    };
    TempDir whole;
    ASSERT_EQ(run_program(whole.path(), build_args(shipped_block("lineinye.zbk"), 5, exports)).status, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (std::size_t p = 0; p < c.presses.size(); ++p) {
            Ran r = run_program(dir.path(), build_args(shipped_block("lineinye.zbk"), c.presses[p], exports));
            ASSERT_EQ(r.status, 0) << r.err;
            if (p == 0 && c.killed)
                for (const char *file : {"x.pdf", "x_otv.pdf", "k.csv", "m.xml"})
                    std::filesystem::remove(dir.path() / file);
        }
        EXPECT_EQ(pdf_text(dir.path() / "x.pdf"), pdf_text(whole.path() / "x.pdf"));
        EXPECT_EQ(pdf_text(dir.path() / "x_otv.pdf"), pdf_text(whole.path() / "x_otv.pdf"));
        EXPECT_EQ(TempDir::read(dir.path() / "k.csv"), TempDir::read(whole.path() / "k.csv"));
        EXPECT_EQ(TempDir::read(dir.path() / "m.xml"), TempDir::read(whole.path() / "m.xml"));
        EXPECT_EQ(TempDir::read(dir.path() / "work" / "kro_otv.html"),
                  TempDir::read(whole.path() / "work" / "kro_otv.html"));

        // Every sheet is where the layout says: its page of the PDF names its variant.
        Ran layout = run_program(dir.path(), {"sheets", "layout", "s.vtseries"});
        ASSERT_EQ(layout.status, 0) << layout.err;
        nlohmann::json sheets = nlohmann::json::parse(layout.out)["sheets"];
        ASSERT_EQ(sheets.size(), 5u);
        for (const nlohmann::json &sheet : sheets) {
            int variant = sheet["variant"], page = sheet["pdf_page"];
            EXPECT_EQ(sheet["pdf"], (dir.path() / "x.pdf").string());
            std::string text = pdf_text(dir.path() / "x.pdf", page, page);
            EXPECT_NE(text.find("Вариант " + std::to_string(variant) + "\n"), std::string::npos)
                << "page " << page << ":\n"
                << text;
        }
    }
}

TEST(ContinuedSeries, IsRefusedAndLeavesItsFilesWhenTheEarlierVariantsCannotBeWrittenAgain) {
    // The block as the first press read it, and after a teacher changed a task's template.
    const std::string block = TempDir::read(shipped_block("lineinye.zbk"));
    std::string changed = block;
    std::size_t at = changed.find("=0");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 2, "=1");
    struct Case {
        const char *name;
        std::string second_block;
        std::vector<std::string> second;
        const char *says;
    };
    const std::vector<Case> cases{
        {"a block changed since",
         changed,
         {"--pdf", "x.pdf", "--sheets"},
         "a block file of the series has changed"},
        {"no sheets now", block, {"--pdf", "x.pdf"}, "holds variants with answer sheets"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::path file = dir.write("b.zbk", block);
        ASSERT_EQ(
            run_program(dir.path(), build_args(file.string(), 2,
                                               {"--pdf", "x.pdf", "--sheets", "--series", "s.vtseries"}))
                .status,
            0);
        const std::string pdf = TempDir::read(dir.path() / "x.pdf"),
                          layout = run_program(dir.path(), {"sheets", "layout", "s.vtseries"}).out;
        dir.write("b.zbk", c.second_block);
        std::vector<std::string> second = c.second;
        second.insert(second.end(), {"--series", "s.vtseries"});
        Ran r = run_program(dir.path(), build_args(file.string(), 2, second));
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(TempDir::read(dir.path() / "x.pdf"), pdf);
        EXPECT_EQ(run_program(dir.path(), {"sheets", "layout", "s.vtseries"}).out, layout);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "work" / "kro3.html"));
    }
}

} // namespace
} // namespace varitask::testing
