/*
 * Drives the chooser without a window: a form is opened over a small folder tree, clicks, typed
 * text and folder changes are applied to it, and the outcome is read from the form and the window
 * state. Text8 holds the mode as "0", "1" or "2" after opening and, once a save is confirmed, the
 * full target path instead. Text4 holds the path of a clicked file. The state outlives each form,
 * so a test that opens several forms passes the same hand-off fields to all of them. The last two
 * tests need no fixture, as they call plain functions on text.
 */
#include "window/chooser.h"

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

class Chooser : public ::testing::Test {
protected:
    // Each entry stands for a listing rule: two blocks whose extensions differ in case, a project
    // file that the block pattern must drop, a dot file, an ordinary subfolder and a dot folder.
    // Adding an entry changes the exact lists the tests expect.
    Chooser() {
        dir.write("blocks/b.zbk", "x");
        dir.write("blocks/A.ZBK", "x");
        dir.write("blocks/p.zpj", "x");
        dir.write("blocks/.hidden.zbk", "x");
        dir.write("blocks/sub/z.zbk", "x");
        dir.write("blocks/.git/c.zbk", "x");
    }

    // The last argument is the list of drives: the root and the temporary folder itself, so a test
    // can change drives without touching real volumes.
    ChooserForm open(ChooserMode mode) {
        return open_chooser(s, mode, dir.path() / "blocks", {"/", dir.path()});
    }

    /// The folder's text as Text1 shows it: the path and a "/".
    std::string folder_text(const fs::path &p) const { return path_text(p) + "/"; }

    TempDir dir;
    WindowState s;
};

TEST_F(Chooser, TheModeSetsTheWindow) {
    struct Case {
        ChooserMode mode;
        const char *caption, *pattern, *text8;
        bool file_list;
        std::vector<std::string> files;
    } cases[] = {
        {ChooserMode::open_block, "Открыть", "*.zbk", "0", true, {"A.ZBK", "b.zbk"}},
        {ChooserMode::save_project, "Сохранить", "*.zpj", "1", false, {"p.zpj"}},
        {ChooserMode::open_project, "Открыть", "*.zpj", "2", true, {"p.zpj"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        ChooserForm form = open(c.mode);
        EXPECT_EQ(to_utf8(form.caption), c.caption);
        EXPECT_EQ(to_utf8(form.command1_caption), c.caption);
        EXPECT_EQ(form.command2_caption, "Close");
        EXPECT_EQ(form.pattern, c.pattern);
        EXPECT_EQ(form.file_list_enabled, c.file_list);
        EXPECT_EQ(s.Text8, c.text8);
        // The order counts too: A.ZBK comes first although b.zbk was written before it.
        EXPECT_EQ(form.files, c.files); // hidden files skipped, the extension in any case
        EXPECT_EQ(form.directories, std::vector<std::string>{"sub"});
        EXPECT_EQ(form.directory, dir.path() / "blocks");
        // The root holds the start folder as well, so the deeper of the two matching drives has to
        // win.
        EXPECT_EQ(form.drive, dir.path()); // the drive holding the start folder
        EXPECT_TRUE(form.shown);
    }
}

TEST_F(Chooser, SavingAppendsTheExtensionToTheTypedName) {
    struct Case {
        const char *typed;
        std::string text8;
    } cases[] = {
        {"proj1", (dir.path() / "blocks" / "proj1.zpj").string()},
        {"proj1.zpj", (dir.path() / "blocks" / "proj1.zpj.zpj").string()}, // appended again, as typed
        {"/elsewhere/p", "/elsewhere/p.zpj"},
    };
    // Names without a leading slash are added to the folder already in the box; a path with one
    // replaces the whole text. The ending is added without looking at the name, so proj1.zpj
    // becomes proj1.zpj.zpj.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ChooserForm form = open(ChooserMode::save_project);
        EXPECT_EQ(form.Text1, folder_text(dir.path() / "blocks"));
        std::string typed = c.typed[0] == '/' ? c.typed : to_utf8(form.Text1) + c.typed;
        chooser_text_edited(form, typed);
        chooser_action(s, form);
        EXPECT_EQ(s.Text8, c.text8);
        EXPECT_FALSE(form.shown);
    }
    // A bare name, its folder deleted from the box, is saved in the folder shown.
    ChooserForm form = open(ChooserMode::save_project);
    chooser_text_edited(form, "proj2");
    chooser_action(s, form);
    EXPECT_EQ(s.Text8, (dir.path() / "blocks" / "proj2.zpj").string());
}

TEST_F(Chooser, AFileClickHandsThePathOver) {
    ChooserForm form = open(ChooserMode::open_block);
    // The click alone fills both the box and Text4; the action that follows must leave the path
    // and the mode "0" as they are.
    chooser_file_clicked(s, form, "b.zbk");
    std::string expected = folder_text(dir.path() / "blocks") + "b.zbk";
    EXPECT_EQ(form.Text1, expected);
    EXPECT_EQ(s.Text4, expected);
    chooser_action(s, form);
    EXPECT_EQ(s.Text8, "0");
    EXPECT_EQ(s.Text4, expected);
}

TEST_F(Chooser, CloseEmptiesTheHandOff) {
    for (ChooserMode mode : {ChooserMode::open_block, ChooserMode::save_project, ChooserMode::open_project}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ChooserForm form = open(mode);
        // The click comes first so that closing has a path to clear. Text8 returns to "0" from the
        // other two modes as well.
        chooser_file_clicked(s, form, "b.zbk");
        chooser_close(s, form);
        EXPECT_TRUE(s.Text4.empty());
        EXPECT_EQ(s.Text8, "0");
        EXPECT_FALSE(form.shown);
    }
}

TEST_F(Chooser, OpeningAProjectWithoutAFileLeavesNoPath) {
    ChooserForm form = open(ChooserMode::open_project);
    // No file was clicked, so the mode stays in Text8 and the empty Text4 is what tells that no
    // file came with it.
    chooser_action(s, form);
    EXPECT_EQ(s.Text8, "2");
    EXPECT_TRUE(s.Text4.empty());
}

TEST_F(Chooser, DirectoryAndDriveChanges) {
    ChooserForm form = open(ChooserMode::open_block);
    chooser_directory_changed(form, dir.path() / "blocks" / "sub");
    EXPECT_EQ(form.files, std::vector<std::string>{"z.zbk"});
    EXPECT_TRUE(form.directories.empty());
    EXPECT_EQ(form.Text1, folder_text(dir.path() / "blocks" / "sub"));

    // The copy is the baseline for both failures below: a missing folder throws, an unreadable
    // drive returns a message, and neither may leave the form half changed.
    ChooserForm before = form;
    EXPECT_THROW(chooser_directory_changed(form, dir.path() / "missing"), Refused);
    EXPECT_EQ(form.directory, before.directory);
    EXPECT_EQ(form.files, before.files);

    // A drive that cannot be read: the message, once per change, and the lists as they were.
    EXPECT_EQ(chooser_drive_changed(form, "/nonexistent-drive"), "Диск не вставлен в CD-ROM");
    EXPECT_EQ(form.directory, before.directory);
    EXPECT_EQ(form.drive, before.drive);
    EXPECT_EQ(form.Text1, before.Text1);
    // ... and the chooser goes on working.
    EXPECT_EQ(chooser_drive_changed(form, dir.path()), "");
    EXPECT_EQ(form.drive, dir.path());
    EXPECT_EQ(form.directory, dir.path());
    EXPECT_EQ(form.directories, std::vector<std::string>{"blocks"});
    EXPECT_EQ(form.Text1, folder_text(dir.path()));
    EXPECT_EQ(chooser_drive_changed(form, "/"), "");
    EXPECT_EQ(form.Text1, "/"); // the root keeps its one separator
}

TEST(ChooserDrives, RootHomeAndMountedVolumes) {
    // Lines in the format of the Linux mount table: device, mount point, type, options. The root
    // and the home folder come first, then volumes in the order of their lines. System mounts are
    // dropped, even /etc/hosts with its ext4 type, while /run/media stays although /run/user goes.
    // The escape \040 is octal for 32, a space, and the repeated USB line must give one entry.
    const char *mounts = "overlay / overlay rw 0 0\n"
                         "proc /proc proc rw 0 0\n"
                         "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                         "/dev/sda1 /etc/hosts ext4 rw 0 0\n"
                         "/dev/sda2 /boot/efi vfat rw 0 0\n"
                         "/dev/sdb1 /media/teacher/USB\\040STICK vfat rw 0 0\n"
                         "/dev/sdc1 /srv/tasks ext4 rw 0 0\n"
                         "server:/share /mnt/school nfs rw 0 0\n"
                         "/dev/sdd1 /run/media/t/CD iso9660 ro 0 0\n"
                         "/dev/sdb1 /media/teacher/USB\\040STICK vfat rw 0 0\n";
    std::vector<fs::path> expected{"/",          "/home/t",     "/media/teacher/USB STICK",
                                   "/srv/tasks", "/mnt/school", "/run/media/t/CD"};
    EXPECT_EQ(chooser_drives(mounts, "/home/t"), expected);
    // An empty home folder must not add an empty entry; the root is there even with no mounts.
    EXPECT_EQ(chooser_drives("", ""), std::vector<fs::path>{"/"});
}

TEST(ChooserPattern, MatchesTheExtensionInAnyCase) {
    // The star may stand for nothing, so .zbk matches, but the dot is required, so zbk does not.
    // The ending must close the name, which rules out a.zbk.bak. The pattern *.* is the exception,
    // matching a name without a dot.
    struct Case {
        const char *name, *pattern;
        bool matches;
    } cases[] = {
        {"a.zbk", "*.zbk", true},  {"A.ZBK", "*.zbk", true}, {"a.zbk.bak", "*.zbk", false},
        {"zbk", "*.zbk", false},   {".zbk", "*.zbk", true},  {"a.zpj", "*.zbk", false},
        {"anything", "*.*", true}, {"a.zpj", "*.zpj", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matches_pattern(c.name, c.pattern), c.matches);
    }
}

} // namespace
} // namespace varitask
