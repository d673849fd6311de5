/*
 * Presses Command3 in the real window and checks what lands in the working folder together with
 * what the window shows meanwhile. A test opens a block, ticks tasks and adds them with Command4
 * before it presses; a series also needs Check4 and a count in Text5. The click on Command3
 * returns after the press is over, so whatever has to happen in between is done by zero-interval
 * timers started beforehand, which fire when the press lets events through. Each variant is
 * numbered, kro1.html, kro2.html and so on, and a press that fails must leave the number, the
 * button and the cursor as they were.
 */
#include "window_fixture.h"

#include <QLabel>
#include <QTimer>

namespace varitask::app {
namespace {

TEST_F(WindowTest, OnePressWritesAVariant) {
    open_block(std::filesystem::path(VARITASK_DATA) / "blocks" / "primer.zbk");
    click_box(task_box(0));
    click_box(task_box(1));
    click("Command4");
    // A click on a disabled button does nothing, so a project that was not filled is reported here
    // and not as a missing file later.
    ASSERT_TRUE(button("Command3")->isEnabled());
    click("Command3");
    EXPECT_TRUE(take_messages().empty());
    std::filesystem::path variant = work / "kro1.html";
    ASSERT_TRUE(std::filesystem::exists(variant));
    EXPECT_EQ(window->last_written(), variant);
    std::string status = child<QLabel>("status_path")->text().toStdString();
    EXPECT_NE(status.find(variant.string()), std::string::npos) << status;
    EXPECT_TRUE(button("Command3")->isEnabled());       // enabled again once the variant is written
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the busy pointer is gone
    EXPECT_FALSE(window->state().form.busy);

    click("open_variant");
    click("open_folder");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(variant.string())));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QString::fromStdString(work.string())));

    // A second press with the same project goes on to the next number and leaves kro1.html in
    // place.
    click("Command3");
    EXPECT_TRUE(std::filesystem::exists(work / "kro2.html"));
    EXPECT_EQ(window->last_written(), work / "kro2.html");
}

TEST_F(WindowTest, ASeriesWritesEveryVariant) {
    open_block(std::filesystem::path(VARITASK_DATA) / "blocks" / "primer.zbk");
    click_box(task_box(0));
    click("Command4");
    click("Command6");
    click_box(box("Check4"));
    QLineEdit *count = child<QLineEdit>("Text5");
    count->selectAll();
    QTest::keyClicks(count, "3");
    settle();
    // What the window shows while the series runs: a timer fires whenever the press lets the
    // window repaint between its variants.
    struct Sample {
        // One snapshot of the window: the press button, the pointer, the progress bar's width in
        // pixels and the count shown in Text3.
        bool command3_enabled;
        Qt::CursorShape cursor;
        int bar;
        QString written;
    };
    std::vector<Sample> samples;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // overrideCursor() is null when nothing overrides the pointer. Recording that as the arrow
        // lets the samples be sorted below by pointer shape alone.
        const QCursor *cursor = QApplication::overrideCursor();
        samples.push_back({button("Command3")->isEnabled(), cursor ? cursor->shape() : Qt::ArrowCursor,
                           child("Shape7")->width(), text("Text3")});
    });
    // Started before the click and stopped right after it, because the whole series runs inside
    // that click.
    sampler.start(0);
    click("Command3");
    sampler.stop();
    EXPECT_TRUE(take_messages().empty());
    std::vector<Sample> during;
    // The timer may also fire before or after the series proper. Samples with the wait cursor are
    // the ones taken while it ran.
    for (const Sample &sample : samples)
        if (sample.cursor == Qt::WaitCursor)
            during.push_back(sample);
    // front() and back() need a sample to exist, and the comparison of bar widths needs two
    // different moments.
    ASSERT_GE(during.size(), 2u) << "the window repaints between the variants";
    for (const Sample &sample : during)
        EXPECT_FALSE(sample.command3_enabled);
    EXPECT_EQ(during.front().written, "1");
    EXPECT_EQ(during.back().written, "3");
    EXPECT_LT(during.front().bar, during.back().bar) << "the bar moves";
    // Shape6 is the frame and Shape7 the bar inside it; a full bar is two pixels narrower than its
    // frame.
    EXPECT_EQ(child("Shape7")->width(), child("Shape6")->width() - 2); // full at the end
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(std::filesystem::exists(work / ("kro" + std::to_string(n) + ".html"))) << n;
    EXPECT_EQ(window->last_written(), work / "kro3.html");
    std::string status = child<QLabel>("status_path")->text().toStdString();
    EXPECT_NE(status.find("3"), std::string::npos) << status;
}

TEST_F(WindowTest, ClosingTheWindowDuringASeriesAsksAndStopsItAfterAWholeVariant) {
    open_block(std::filesystem::path(VARITASK_DATA) / "blocks" / "primer.zbk");
    click_box(task_box(0));
    click("Command4");
    click("Command6");
    click_box(box("Check4"));
    QLineEdit *count = child<QLineEdit>("Text5");
    count->selectAll();
    // Far more variants than can be written before the close arrives, so the stop has to happen in
    // the middle.
    QTest::keyClicks(count, "500");
    settle();
    int asked = 0;
    // Stands in for the question put to the user, which would otherwise wait for an answer.
    // Returning true agrees to stop, and the counter shows how often it was asked.
    window->set_stop_question([&] {
        ++asked;
        return true;
    });
    // The teacher closes the window once the series is under way.
    QTimer closer;
    // The timer keeps firing, so close() may be called again while the current variant is being
    // finished. The expected count of 1 means that such repeats ask nothing more.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (std::filesystem::exists(work / "kro2.html"))
            window->close();
    });
    closer.start(0);
    click("Command3");
    closer.stop();
    EXPECT_EQ(asked, 1);
    // Where the series stops depends on timing, so the number is read from Text3 and checked for
    // consistency. If it shows 7, kro1 to kro7 must exist and kro8 must not, which rules out a
    // variant written but not counted.
    int written = std::stoi(text("Text3").toStdString());
    EXPECT_GE(written, 2);
    EXPECT_LT(written, 500) << "the series stopped";
    for (int n = 1; n <= written; ++n)
        EXPECT_TRUE(std::filesystem::exists(work / ("kro" + std::to_string(n) + ".html"))) << n;
    EXPECT_FALSE(std::filesystem::exists(work / ("kro" + std::to_string(written + 1) + ".html")));
    // Names starting with a dot are treated as temporaries. The walk is recursive so that it
    // reaches the pictures' folder as well.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(work))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary is left: " << entry.path();
    settle();
    EXPECT_FALSE(window->isVisible()) << "the window closes once the series has stopped";
}

TEST_F(WindowTest, ARefusedPressShowsTheMessageAndWritesNothing) {
    std::filesystem::path block = dir.write("gone.zbk", block_of(2));
    open_block(block);
    click_box(task_box(0));
    click("Command4");
    std::filesystem::remove(block); // the block is gone before the press
    click("Command3");
    std::vector<std::string> messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gone.zbk"), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(work / "kro1.html"));
    EXPECT_TRUE(button("Command3")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->state().engine.nom_file, 1);
}

} // namespace
} // namespace varitask::app
