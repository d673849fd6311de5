#include "window_fixture.h"

#include "app/html_view.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

namespace varitask::app {
namespace {

TEST_F(WindowTest, PreviewSteppingThroughTheButtons) {
    open_block(std::filesystem::path(VARITASK_FIXTURES) / "window_block.zbk");
    HtmlView *view = window->html_view();
    // One press and the state expected after it. The steps run in sequence on one window, so each
    // row depends on those before it. Task 1 appears twice with different button states: reached
    // forwards it leaves Command1 enabled, reached backwards it disables it.
    struct Step {
        const char *button;
        int task;
        bool previous_enabled, next_enabled;
        const char *question;
    } steps[] = {
        {"Command2", 1, true, true, "Решите квадратное уравнение:"},
        {"Command2", 2, true, true, "Решите дробное уравнение:"},
        {"Command2", 3, true, false, "Решите неравенство:"},
        {"Command1", 2, true, true, "Решите дробное уравнение:"},
        {"Command1", 1, false, true, "Решите квадратное уравнение:"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.button) + " to " + std::to_string(step.task));
        click(step.button);
        EXPECT_TRUE(take_messages().empty());
        std::string shown = view->toPlainText().toStdString(); // windows-1251 decoded
        // Position 0 means that the shown text begins with the task's heading, so nothing of the
        // previous document may come before it.
        EXPECT_EQ(shown.find("Задание " + std::to_string(step.task)), 0u) << shown;
        EXPECT_NE(shown.find(step.question), std::string::npos) << shown;
        EXPECT_EQ(button("Command1")->isEnabled(), step.previous_enabled);
        EXPECT_EQ(button("Command2")->isEnabled(), step.next_enabled);
    }
    // Task 2 is a fraction: its picture is read from the working folder.
    click("Command2");
    ASSERT_TRUE(std::filesystem::exists(work / "www_2.bmp"));
    // Asks the document for the picture by the same relative name the markup uses. Had it not been
    // found, the image would be null with size 0 by 0 and would differ from the file loaded
    // directly below.
    QVariant picture = view->document()->resource(QTextDocument::ImageResource, QUrl("www_2.bmp"));
    EXPECT_EQ(picture.value<QImage>().size(),
              QImage(QString::fromStdString((work / "www_2.bmp").string())).size());
}

TEST_F(WindowTest, ARelationSignThatStartsNoTagIsShownAsText) {
    // A system of inequalities as the preview writes it: "<0" is text, as in a browser.
    HtmlView *view = window->html_view();
    // A tag name cannot start with a digit, so "<0" has to survive as text while the real tags
    // around it disappear: "<b>x</b>-15<0" must read x-15<0. The second line checks a bare ">"
    // inside <u>.
    view->show_document(cp("<body><p> <b>x</b>-15<0<br> <b>x</b>+ 2<u>></u>0</body>"));
    std::string shown = view->toPlainText().toStdString();
    EXPECT_NE(shown.find("x-15<0"), std::string::npos) << shown;
    EXPECT_NE(shown.find("x+ 2>0"), std::string::npos) << shown;
}

/// A picture of one colour, written as BMP.
void write_picture(const std::filesystem::path &file, QColor colour) {
    // Forty pixels a side leaves room for the document's margin: the pixel sampled at (20, 20)
    // still falls inside the picture. BMP stores the colour without loss, so exact comparison
    // works.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

QColor shown_colour(HtmlView *view) {
    // Grabs the viewport as painted, so the check covers what the user sees and not merely what
    // the document has loaded.
    QImage shot = view->viewport()->grab().toImage();
    return shot.pixelColor(20, 20);
}

TEST_F(WindowTest, ARewrittenPictureIsShownNew) {
    HtmlView *view = window->html_view();
    write_picture(work / "www_2.bmp", Qt::red);
    view->show_document("<body bgcolor=#FFFFFF><img src='www_2.bmp'></body>");
    settle();
    EXPECT_EQ(shown_colour(view), QColor(Qt::red));
    write_picture(work / "www_2.bmp", Qt::blue);
    // Neither the markup nor the file name differs from the first call, so a view that kept the
    // loaded picture, or skipped an unchanged text, would still show red.
    view->show_document("<body bgcolor=#FFFFFF><img src='www_2.bmp'></body>"); // the same text
    settle();
    EXPECT_EQ(shown_colour(view), QColor(Qt::blue));
    // Pictures of a variant under ImageF, their names with a blank, resolve the same way.
    write_picture(work / "ImageF" / "www 3.bmp", Qt::green);
    view->show_document("<body bgcolor=#FFFFFF><img src='ImageF/www 3.bmp'></body>");
    settle();
    EXPECT_EQ(shown_colour(view), QColor(Qt::green));
}

} // namespace
} // namespace varitask::app

namespace varitask::app {
namespace {

TEST_F(WindowTest, PreviewShowsTheKeyedAnswerInTheStatusBar) {
    const std::string fixed =
        "%a=1;as=3;b=1;bs=10;c=1;cs=-4;d=1;ds=5;e=1;es=1;f=1;fs=1;fz=1;g=1;gs=1;gz=1;\n";
    open_block("answers.zbk", "Ответы под заданием|4\n"
                              "1\n!Решите уравнение\n&x+a=b\n" +
                                  fixed +
                                  "$kv_urv n c n n n\n*nd\n"
                                  "2\n!Решите уравнение. В ответе укажите меньший корень.\n&(x+c)(x+d)=0\n" +
                                  fixed +
                                  "$kv_urv n c n m n\n*nd\n"
                                  "3\n!Решите уравнение\n&x+a=b\n" +
                                  fixed +
                                  "$kv_urv n c n n n\n*x-10>|\n"
                                  "4\n!Решите неравенство\n&x+a]b\n" +
                                  fixed +
                                  "$kv_ner n c n n n\n*nd\n"
                                  "end\n");
    struct Step {
        const char *line; ///< the status bar's answer line
    } steps[] = {
        {"Ответ: 7"},
        {"Ответ: -5"},
        {"Ответ: нет решения"},
        {"Ответ считается при сборке варианта; нормальный вид: x-7"},
    };
    QLabel *answer = window->findChild<QLabel *>("preview_answer");
    ASSERT_NE(answer, nullptr);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.line);
        click("Command2");
        EXPECT_TRUE(take_messages().empty());
        EXPECT_TRUE(answer->isVisibleTo(window.get()));
        EXPECT_EQ(answer->text().toStdString().rfind(step.line, 0), 0u) << answer->text().toStdString();
    }
    // The preview document itself shows no answer.
    EXPECT_EQ(window->html_view()->toPlainText().toStdString().find("Ответ"), std::string::npos);
}

} // namespace
} // namespace varitask::app
