// A press cut short halfway (stopped by a signal, or killed) leaves every document and picture
// either as the press writes it or as the earlier press left it, never a mix or a piece; what it
// left under temporary names goes with the stop, or with the next press after a kill.
#include "program.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace varitask::testing {
namespace {

std::vector<std::string> press(const std::string &workdir, const std::string &seed) {
    return {"build",      (std::filesystem::path(VARITASK_DATA) / "projects" / "demo.zpj").string(),
            "--seed",     seed,
            "--jobs",     "4",
            "--variants", "400",
            "--workdir",  workdir};
}

/// Every file of the folder and its ImageF (relative name, bytes), temporaries included.
std::map<std::string, std::string> files_of(const std::filesystem::path &folder) {
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = TempDir::read(entry.path());
    return files;
}

/// The documents and the pictures they show; the rest (www_1.bmp) is the last drawing of the press,
/// whatever variant it stopped at.
bool is_document_file(const std::string &relative) {
    return relative.rfind("kro", 0) == 0 || relative.rfind("ImageF/", 0) == 0;
}

/// Every document file of `want` is in the folder as it is there, and every other one is as in
/// `or_else`.
void expect_files(const std::map<std::string, std::string> &in_folder,
                  const std::map<std::string, std::string> &want,
                  const std::map<std::string, std::string> &or_else) {
    for (const auto &[name, bytes] : want) {
        if (is_document_file(name)) {
            EXPECT_TRUE(in_folder.count(name) != 0 && in_folder.at(name) == bytes)
                << name << " is not as written";
        }
    }
    for (const auto &[name, bytes] : in_folder) {
        if (is_document_file(name) && want.count(name) == 0) {
            EXPECT_TRUE(or_else.count(name) != 0 && or_else.at(name) == bytes) << name;
        }
    }
}

bool is_temporary(const std::string &relative) {
    return std::filesystem::path(relative).filename().string().rfind(".", 0) == 0;
}

/// The folders under `folder` whose names start with "." (the press's temporary folders).
std::vector<std::string> hidden_folders(const std::filesystem::path &folder) {
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_directory() && entry.path().filename().string().rfind(".", 0) == 0)
            found.push_back(entry.path().lexically_relative(folder).string());
    return found;
}

/// The pictures a document shows: "ImageF/www 3.bmp" for every image tag naming one.
std::set<std::string> pictures_shown(const std::string &document) {
    std::set<std::string> shown;
    for (std::size_t at = 0; (at = document.find("ImageF/www", at)) != std::string::npos; ++at) {
        std::size_t end = document.find(".bmp", at);
        if (end != std::string::npos)
            shown.insert(document.substr(at, end + 4 - at));
    }
    return shown;
}

TEST(CutPress, LeavesEachFileAsThisPressOrTheEarlierOneWroteIt) {
    TempDir dir;
    ASSERT_EQ(run_program(dir.path(), press("old", "3")).status, 0);
    ASSERT_EQ(run_program(dir.path(), press("new", "5")).status, 0);
    const std::map<std::string, std::string> old_files = files_of(dir.path() / "old");
    const std::map<std::string, std::string> new_files = files_of(dir.path() / "new");

    struct Case {
        const char *name;
        const char *signal;
        bool stopped; // the press stops itself (and clears up); else it is killed outright
    };
    for (const Case &c : {Case{"stopped", "TERM", true}, Case{"killed", "KILL", false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path() / "work");
        std::filesystem::copy(dir.path() / "old", dir.path() / "work",
                              std::filesystem::copy_options::recursive);
        // The shell's own process id is the program's: it runs by exec.
        Ran cut = run_program(dir.path(), press("work", "5"), "",
                              std::string("true; ( sleep 0.15; kill -") + c.signal + " $$ ) &");
        std::map<std::string, std::string> left = files_of(dir.path() / "work");
        int renewed = 0;
        std::set<std::string> renewed_pictures, shown_by_renewed;
        for (const auto &[name, bytes] : left) {
            if (is_temporary(name)) {
                EXPECT_FALSE(c.stopped) << "a press that stopped left " << name;
                continue;
            }
            if (!is_document_file(name))
                continue;
            bool as_old = old_files.count(name) != 0 && old_files.at(name) == bytes;
            bool as_new = new_files.count(name) != 0 && new_files.at(name) == bytes;
            EXPECT_TRUE(as_old || as_new) << name << " is neither the old file nor the new one";
            renewed += !as_old && as_new;
            if (!as_old && as_new) {
                if (name.rfind("ImageF/", 0) == 0)
                    renewed_pictures.insert(name);
                else
                    shown_by_renewed.merge(pictures_shown(bytes));
            }
        }
        if (c.stopped) {
            // A stop waits for the variants handed on: no new picture stands without its document.
            for (const std::string &picture : renewed_pictures)
                EXPECT_EQ(shown_by_renewed.count(picture), 1u)
                    << picture << " is renewed, its document is not";
            EXPECT_EQ(hidden_folders(dir.path() / "work"), std::vector<std::string>{});
        }
        if (cut.status == 0) // the machine was quicker than the signal: the whole series is new
            expect_files(left, new_files, old_files);

        Ran again = run_program(dir.path(), press("work", "5"));
        ASSERT_EQ(again.status, 0) << again.err;
        std::map<std::string, std::string> after = files_of(dir.path() / "work");
        expect_files(after, new_files, old_files);
        for (const auto &[name, bytes] : after)
            EXPECT_FALSE(is_temporary(name)) << name << " is left after the next press";
        EXPECT_EQ(hidden_folders(dir.path() / "work"), std::vector<std::string>{});
        // How far the press came before the cut, in the test's report.
        RecordProperty(std::string(c.name) + "_files_renewed", renewed);
    }
}

} // namespace
} // namespace varitask::testing
