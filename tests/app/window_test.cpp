#include "window_fixture.h"

#include "app/html_view.h"
#include "platform/clock.h"
#include "window/window_state.h"

#include <QLabel>
#include <QMenu>
#include <QTextDocument>

namespace varitask::app {
namespace {

// Captions are compared byte for byte as UTF-8, so a change of even one letter in the window has
// to be made in these tables too.
TEST_F(WindowTest, StartsEmptyWithEveryCaption) {
    EXPECT_EQ(window->windowTitle().toStdString(), "VaritaskV2.0");
    EXPECT_EQ(child<QLabel>("Text1")->text().toStdString(), "имя открытого файла в виде темы");
    // One declaration gives five tables of the same shape, kept apart because the texts are read
    // differently: text() for buttons, boxes and actions, title() for group boxes and menus.
    struct Caption {
        const char *name, *text;
    } buttons[] = {{"Command5", "Выбрать все задания"},
                   {"Command4", "Дабавить выбранные задания в проект"},
                   {"Command3", "Генерировать варианты"}},
      boxes[] = {{"Check2", "Добавить в проект все выбранные задания"},
                 {"Check3", "Добавить в проект одно из выбранных заданий"},
                 {"Check5", "Без вариантов ответов"},
                 {"Check6", "Ответы в отдельный файл"},
                 {"Check4", "Автоматическое управление"}},
      frames[] = {{"frame_tasks", "Задания"},
                  {"frame_added", "Добавленые задания"},
                  {"frame_answers", "Ответы"}},
      menus[] = {{"menu_open_block", "Открыть блок заданий"},
                 {"menu_new_project", "Новый проект"},
                 {"menu_save_project", "Сохранить проект заданий"},
                 {"menu_open_project", "Открыть проект заданий"},
                 {"menu_exit", "Exit"},
                 {"menu_about", "О программе"},
                 {"menu_help_page", "Справка"}},
      submenus[] = {{"menu_file", "Файл"}, {"menu_project", "Проект"}, {"menu_help", "Помощь"}};
    for (const Caption &c : buttons)
        EXPECT_EQ(button(c.name)->text().toStdString(), c.text) << c.name;
    for (const Caption &c : boxes)
        EXPECT_EQ(box(c.name)->text().toStdString(), c.text) << c.name;
    for (const Caption &c : frames)
        EXPECT_EQ(child<QGroupBox>(c.name)->title().toStdString(), c.text) << c.name;
    for (const Caption &c : menus)
        EXPECT_EQ(window->findChild<QAction *>(c.name)->text().toStdString(), c.text) << c.name;
    for (const Caption &c : submenus)
        EXPECT_EQ(child<QMenu>(c.name)->title().toStdString(), c.text) << c.name;
    EXPECT_EQ(button("Command3")->toolTip().toStdString(), "Не забудь добавить задания в проект");
    // Object names count from 0 and captions from 1: Check1_0 reads "Задание1" and Check1_14 reads
    // "Задание15".
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(task_box(i)->text().toStdString(), "Задание" + std::to_string(i + 1));
        EXPECT_FALSE(task_box(i)->isEnabled());
    }
    for (const char *name : {"Command1", "Command2", "Command3", "Command4"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    for (const char *name : {"Command5", "Command6"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_TRUE(box("Check2")->isChecked());
    EXPECT_EQ(text("Text6").toStdString(), today_short_date());
    EXPECT_EQ(text("Text7").toStdString(), "0");
    EXPECT_EQ(text("Text3").toStdString(), "0");
    // The fixture has already shown the window, so false here does not merely come from a window
    // that is not yet on screen.
    for (const char *name : {"Text5", "Check4", "Shape6"})
        EXPECT_FALSE(child(name)->isVisible()) << name;
    // The start page: the background of the program folder behind an empty page.
    EXPECT_EQ(window->state().form.html, start_page);
    QVariant background =
        window->html_view()->document()->resource(QTextDocument::ImageResource, QUrl("fon.JPG"));
    // A variant that is invalid or does not convert to an image yields a null QImage, so this
    // fails both when the name is not found and when its data is no picture.
    EXPECT_FALSE(background.value<QImage>().isNull());
}

// The first block leaves rows 0 to 11 enabled and ticked. The second has only five tasks, so rows
// 5 to 11 show whether old ticks and enabling are cleared.
TEST_F(WindowTest, AShorterBlockAfterALongerOne) {
    open_block("twelve.zbk", block_of(12));
    click("Command5");
    EXPECT_TRUE(task_box(11)->isChecked());
    open_block("five.zbk", block_of(5, "Неравенства"));
    EXPECT_EQ(child<QLabel>("Text1")->text().toStdString(), "Неравенства");
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(task_box(i)->isChecked());
        EXPECT_EQ(task_box(i)->isEnabled(), i < 5);
    }
    EXPECT_TRUE(button("Command2")->isEnabled());
    EXPECT_TRUE(button("Command4")->isEnabled());
    EXPECT_FALSE(button("Command1")->isEnabled());
    // Opening a second block adds to the count; it does not replace the first one.
    EXPECT_EQ(window->state().engine.block_count, 2);
}

TEST_F(WindowTest, AddingTasksToTheProject) {
    struct Case {
        const char *why;
        bool untick_check2, tick_check3;
        const char *text7;
        float row15;
    } cases[] = {
        {"one of the selected adds one", false, true, " 1", 1},
        {"neither box ticked takes all", true, false, " 3", 0},
        {"all of the selected", false, false, " 3", 0},
    };
    // All cases share one window, so each begins with a new project and opens its block again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        trigger("menu_new_project");
        open_block("five.zbk", block_of(5));
        // The flags stand for clicks, not for final states: this click unticks Check2 only if the
        // box is ticked when the case reaches it.
        if (c.untick_check2)
            click_box(box("Check2"));
        if (c.tick_check3)
            click_box(box("Check3"));
        // The two boxes exclude each other but may both be off, as in the second case.
        EXPECT_FALSE(box("Check2")->isChecked() && box("Check3")->isChecked());
        for (int i : {0, 2, 4})
            click_box(task_box(i));
        click("Command4");
        // The leading space is part of the expected text: the box starts as "0" but reads " 1" or
        // " 3" after adding.
        EXPECT_EQ(text("Text7").toStdString(), c.text7);
        const ProgramState &s = window->state().engine;
        // Row 15 carries the mode and rows 0 to 14 the picked tasks. With one of three to be
        // added, row 15 is 1 and Text7 counts 1, yet rows 0, 2 and 4 all stay marked.
        EXPECT_EQ(s.block_selection[15][1], c.row15);
        for (int r = 0; r < 15; ++r)
            EXPECT_EQ(s.block_selection[r][1], r == 0 || r == 2 || r == 4 ? 1 : 0) << r;
        // Adding closes the whole block to further picking: rows 1 and 3 are disabled too, though
        // they were never ticked.
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(task_box(i)->isChecked());
            EXPECT_FALSE(task_box(i)->isEnabled());
        }
        EXPECT_TRUE(button("Command3")->isEnabled());
        EXPECT_FALSE(button("Command4")->isEnabled());
    }
}

TEST_F(WindowTest, SelectAllTwice) {
    open_block("three.zbk", block_of(3));
    click("Command5");
    EXPECT_EQ(button("Command5")->text().toStdString(), "Снять выделение");
    EXPECT_TRUE(task_box(2)->isChecked());
    // Row 3 is the first row without a task in a block of three; selecting all must not tick it.
    EXPECT_FALSE(task_box(3)->isChecked());
    click("Command5");
    for (int i = 0; i < 15; ++i)
        EXPECT_FALSE(task_box(i)->isChecked());
    EXPECT_EQ(button("Command5")->text().toStdString(), "Выбрать все задания");
}

TEST_F(WindowTest, ComingBackFromAboutOrHelpOpensNoBlockAgain) {
    open_block("three.zbk", block_of(3));
    ASSERT_EQ(window->state().engine.block_count, 1);
    trigger("menu_about");
    QWidget *about = window->findChild<QWidget *>("Form3");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle().toStdString(), "О программе Varitask");
    EXPECT_NE(child<QLabel>("about_text")
                  ->text()
                  .toStdString()
                  .find("Предназначена для создания тестовых заданий."),
              std::string::npos);
    about->close();
    // Activating the window after the dialog closes must not repeat the last opening, which would
    // raise the count to 2.
    window->activate();
    EXPECT_EQ(window->state().engine.block_count, 1);

    trigger("menu_help_page");
    QWidget *help = window->findChild<QWidget *>("Form4");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle().toStdString(), "Справка о программе Varitask v2.0");
    std::string page = child<HtmlView>("help_view")->toPlainText().toStdString();
    EXPECT_NE(page.find("Программа создаёт варианты"), std::string::npos) << page; // windows-1251 read right
    help->close();
    window->activate();
    EXPECT_EQ(window->state().engine.block_count, 1);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(WindowTest, Command6TwiceLeavesTheWindowAsItWas) {
    int height = window->height();
    int top = button("Command6")->y();
    click("Command6");
    // At 15 twips to the pixel, 600 twips make 40 pixels. The window grows by as much as the
    // button moves down, and the second click has to undo both.
    EXPECT_EQ(window->height(), height + 40); // 600 twips
    EXPECT_EQ(button("Command6")->y(), top + 40);
    for (const char *name : {"Text5", "Check4", "Shape6", "Shape7"})
        EXPECT_TRUE(child(name)->isVisible()) << name;
    EXPECT_FALSE(child<QLineEdit>("Text5")->isEnabled());
    click_box(box("Check4"));
    EXPECT_TRUE(child<QLineEdit>("Text5")->isEnabled()); // enabled exactly while Check4 is ticked
    click_box(box("Check4"));
    EXPECT_FALSE(child<QLineEdit>("Text5")->isEnabled());
    click("Command6");
    EXPECT_EQ(window->height(), height);
    EXPECT_EQ(button("Command6")->y(), top);
    // Shape7 is not in this list, as in the start test: its visibility is asserted only while the
    // extra controls are shown.
    for (const char *name : {"Text5", "Check4", "Shape6"})
        EXPECT_FALSE(child(name)->isVisible()) << name;
}

TEST_F(WindowTest, TypedTextsReachTheState) {
    // The typed text lands after the date, so the expected value is the date followed by the
    // suffix.
    type(child<QLineEdit>("Text6"), QString::fromUtf8(" г."));
    EXPECT_EQ(to_utf8(window->state().form.Text6.caption), today_short_date() + " г.");
    // A character the documents cannot carry is refused; the box keeps its text.
    type(child<QLineEdit>("Text6"), QString::fromUtf8("√"));
    EXPECT_EQ(to_utf8(window->state().form.Text6.caption), today_short_date() + " г.");
    EXPECT_EQ(text("Text6").toStdString(), today_short_date() + " г.");
}

TEST_F(WindowTest, RefusedOpeningsShowAMessageAndChangeNothing) {
    // The first line lacks the "|" that block_of puts between the topic and the number of tasks.
    open_block("bad.zbk", cp("Без черты 3\r\n1\r\nend\r\n"));
    std::vector<std::string> messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("bad.zbk"), std::string::npos) << messages[0];
    EXPECT_EQ(window->state().engine.block_count, 0);

    // Ten openings reach the limit without a message. The eleventh block differs in topic and size
    // (4 tasks, not 2), so kol and the caption below show that the tenth is still the current one.
    for (int i = 1; i <= 10; ++i)
        open_block("b" + std::to_string(i) + ".zbk", block_of(2));
    EXPECT_TRUE(take_messages().empty());
    open_block("eleventh.zbk", block_of(4, "Одиннадцатый"));
    messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("10 blocks"), std::string::npos) << messages[0];
    EXPECT_EQ(window->state().engine.block_count, 10);
    EXPECT_EQ(window->state().engine.kol, 2);
    EXPECT_EQ(child<QLabel>("Text1")->text().toStdString(), "Уравнения");
}

} // namespace
} // namespace varitask::app
