/*
 * Drives the file chooser through the real window, from menu command to the effect on the engine.
 * The chooser only fills Text4 and Text8, and the main window acts on them when it becomes active,
 * so the tests call settle() before they look at the outcome. They cover a save and reopen, both
 * ways of closing without a choice, a drive that cannot be read and a project file that is
 * refused. Messages are collected with take_messages(), where an empty result means nothing was
 * refused.
 */
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>

namespace varitask::app {
namespace {

TEST_F(WindowTest, SavingAProjectThroughTheChooser) {
    // Ticks all three tasks and adds them, so the saved project has a selection to compare after
    // reopening.
    open_block("three.zbk", block_of(3));
    click("Command5");
    click("Command4");
    ChooserDialog *c = chooser("menu_save_project");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle().toStdString(), "Сохранить");
    EXPECT_EQ(c->findChild<QPushButton *>("Command1")->text().toStdString(), "Сохранить");
    EXPECT_EQ(c->findChild<QPushButton *>("Command2")->text().toStdString(), "Close");
    // In save mode the name is typed, so the file list is disabled.
    EXPECT_FALSE(c->findChild<QListWidget *>("File1")->isEnabled());
    c->go_to(dir.path());
    QLineEdit *name = c->findChild<QLineEdit *>("Text1");
    EXPECT_EQ(name->text().toStdString(), dir.path().string() + "/");
    // The typed name follows the folder and "/" already in Text1, and the action button adds
    // ".zpj", which gives the path checked below.
    QTest::keyClicks(name, "proj1");
    QTest::mouseClick(c->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(window->chooser(), nullptr);
    EXPECT_TRUE(take_messages().empty());
    std::filesystem::path saved = dir.path() / "proj1.zpj";
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The path has been consumed, so a later activation will not save again.
    EXPECT_EQ(window->state().Text8, "0");

    // The project opens again through the chooser, in a new project.
    trigger("menu_new_project");
    // Confirms the engine is empty, so the block counted after reopening can only come from the
    // file.
    EXPECT_EQ(window->state().engine.block_count, 0);
    c = chooser("menu_open_project");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle().toStdString(), "Открыть");
    c->go_to(dir.path());
    click_file(c, "proj1.zpj");
    QTest::mouseClick(c->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(take_messages().empty());
    EXPECT_EQ(window->state().engine.block_count, 1);
    // The task selection has to survive the round trip, not just the number of blocks.
    EXPECT_EQ(window->state().engine.block_selection[2][1], 1);
    EXPECT_TRUE(button("Command3")->isEnabled());
}

TEST_F(WindowTest, CloseHandsNothingOver) {
    std::filesystem::path block = dir.write("three.zbk", block_of(3));
    ChooserDialog *c = chooser("menu_open_block");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->findChild<QLabel *>("Dir1_path")->text().toStdString(),
              (std::filesystem::path(VARITASK_DATA) / "blocks").string()); // the shipped blocks
    c->go_to(dir.path());
    click_file(c, "three.zbk");
    // The click alone already hands the path over, before any button is pressed, so closing has
    // something to take back.
    EXPECT_EQ(window->state().Text4, path_text(block));
    QTest::mouseClick(c->findChild<QPushButton *>("Command2"), Qt::LeftButton);
    settle();
    EXPECT_EQ(window->chooser(), nullptr);
    EXPECT_TRUE(window->state().Text4.empty());
    EXPECT_EQ(window->state().Text8, "0");
    // With Text4 empty and Text8 at "0", on_activate returns without appending a block.
    EXPECT_EQ(window->state().engine.block_count, 0);

    // Closed by its frame (Escape): the same.
    c = chooser("menu_open_block");
    c->go_to(dir.path());
    click_file(c, "three.zbk");
    // Closing the window directly bypasses Command2, yet must withdraw the chosen path in the same
    // way.
    c->close();
    settle();
    EXPECT_TRUE(window->state().Text4.empty());
    EXPECT_EQ(window->state().engine.block_count, 0);
}

TEST_F(WindowTest, ADriveThatCannotBeReadAndTheChooserAfterIt) {
    std::filesystem::path block = dir.write("three.zbk", block_of(3, "После диска"));
    ChooserDialog *c = chooser("menu_open_block");
    ASSERT_NE(c, nullptr);
    QComboBox *drives = c->findChild<QComboBox *>("Drive1");
    // The indices used below depend on this list: entry 1 is the test's folder and entry 2 a path
    // that does not exist.
    ASSERT_EQ(drives->count(), 3);
    int shown = drives->currentIndex();
    // QComboBox sends activated when a user picks an entry; emitting it reaches the handler
    // without opening the list.
    emit drives->activated(2); // "/nonexistent-drive"
    settle();
    std::vector<std::string> messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Диск не вставлен в CD-ROM");
    EXPECT_EQ(drives->currentIndex(), shown);
    // The refused drive must leave the folder shown before it in place.
    EXPECT_EQ(c->findChild<QLabel *>("Dir1_path")->text().toStdString(),
              (std::filesystem::path(VARITASK_DATA) / "blocks").string());

    emit drives->activated(1); // the test's folder, as a drive
    settle();
    EXPECT_TRUE(take_messages().empty());
    // The file can be clicked without go_to because the change of drive has already moved the
    // lists to the test's folder.
    click_file(c, "three.zbk");
    QTest::mouseClick(c->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(window->state().engine.block_count, 1);
    // The topic given to block_of at the start shows that this very block was opened.
    EXPECT_EQ(child<QLabel>("Text1")->text().toStdString(), "После диска");
}

TEST_F(WindowTest, AnUnreadableProjectIsRefused) {
    // The first line promises 3 blocks but only one is named, so the file is shorter than its
    // count and read_project has to refuse it.
    dir.write("broken.zpj", " 3\r\nonly.zbk\r\n");
    ChooserDialog *c = chooser("menu_open_project");
    c->go_to(dir.path());
    click_file(c, "broken.zpj");
    QTest::mouseClick(c->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    settle();
    std::vector<std::string> messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    // The message must name the file, so the teacher can tell which project failed.
    EXPECT_NE(messages[0].find("broken.zpj"), std::string::npos) << messages[0];
    EXPECT_EQ(window->state().engine.block_count, 0);
    // open_project enables Command3 only after the file has been read, so a refusal leaves it
    // disabled.
    EXPECT_FALSE(button("Command3")->isEnabled());
    // Here on_activate resets the mode, since open_project threw before reaching its own reset.
    EXPECT_EQ(window->state().Text8, "0");
}

} // namespace
} // namespace varitask::app
