#pragma once

#include "../tasks/temp_dir.h"
#include "app/chooser_dialog.h"
#include "app/main_window.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace varitask::app {

/// A block of n tasks, windows-1251 on disk (the topic in UTF-8).
inline std::string block_of(int n, const char *topic = "Уравнения") {
    std::string text = cp(topic) + "|" + std::to_string(n) + "\r\n";
    for (int t = 1; t <= n; ++t)
        text +=
            std::to_string(t) + "\r\n!" + cp("Решите уравнение") +
            "\r\n&ax+b=0\r\n%a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;"
            "gz=1;\r\n$kv_urv n 2 n p 2\r\nnd\r\n";
    return text + "end\r\n";
}

/// The real main window over a working folder of its own, with the shipped program folder.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        work = working_folder((dir.path() / "work").string());
        window = std::make_unique<MainWindow>(WindowFolders{work, VARITASK_DATA});
        window->set_drives({"/", dir.path(), "/nonexistent-drive"});
        window->set_url_opener([this](const QUrl &url) { opened.push_back(url); });
        window->show();
        settle();
    }
    ~WindowTest() override {
        window.reset();
        settle();
    }

    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    template <typename T = QWidget> T *child(const char *name) const {
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    QCheckBox *box(const char *name) const { return child<QCheckBox>(name); }
    QCheckBox *task_box(int i) const { return box(("Check1_" + std::to_string(i)).c_str()); }
    QString text(const char *name) const { return child<QLineEdit>(name)->text(); }

    /// Types a text as key presses carrying it (any characters, not only those of a key map).
    static void type(QWidget *widget, const QString &text) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
        }
        settle();
    }

    void click(const char *name) {
        QTest::mouseClick(button(name), Qt::LeftButton);
        settle();
    }
    void click_box(QCheckBox *b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        settle();
    }
    void trigger(const char *action) {
        window->findChild<QAction *>(action)->trigger();
        settle();
    }

    /// The chooser the menu command shows.
    ChooserDialog *chooser(const char *menu_action) {
        trigger(menu_action);
        ChooserDialog *c = window->chooser();
        EXPECT_NE(c, nullptr);
        return c;
    }

    /// Clicks a file in File1 as the teacher does.
    void click_file(ChooserDialog *c, const QString &name) {
        QListWidget *files = c->findChild<QListWidget *>("File1");
        QList<QListWidgetItem *> items = files->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items[0]).center());
        settle();
    }

    /// Opens a block through the chooser: the menu, its folder, a click on it, "Открыть".
    void open_block(const std::filesystem::path &file) {
        ChooserDialog *c = chooser("menu_open_block");
        ASSERT_NE(c, nullptr);
        c->go_to(file.parent_path());
        click_file(c, QString::fromStdString(file.filename().string()));
        QTest::mouseClick(c->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        settle();
    }
    void open_block(const std::string &name, const std::string &content) {
        open_block(dir.write(name, content));
    }

    /// The message boxes shown and not yet closed; closes them.
    std::vector<std::string> take_messages() {
        std::vector<std::string> texts;
        for (QMessageBox *box : window->findChildren<QMessageBox *>("message")) {
            if (!box->isVisible())
                continue;
            texts.push_back(box->text().toStdString());
            box->close();
        }
        settle();
        return texts;
    }

    testing::TempDir dir;
    std::filesystem::path work;
    std::unique_ptr<MainWindow> window;
    std::vector<QUrl> opened;
};

} // namespace varitask::app
