// The two exports of the "Файл" menu, through the real window.
#include "store/series_store.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QXmlStreamReader>

namespace varitask::app {
namespace {

// Drives both exports against the window that WindowTest opens. project() must run first in a
// test, because the two export items stay disabled while the project is empty; after it a test
// either calls export_series() with a path or triggers the menu item and answers its dialog. The
// helpers below read back what the user would see: PDF text, the status line, folder contents.
class ExportTest : public WindowTest {
protected:
    /// Tasks 1 and 2 of the shipped example block in the project; with `series` > 0 the extra
    /// panel asks for that many variants.
    void project(int series = 0) {
        // The block has to be open before its task boxes can be clicked, and Command4 takes the
        // boxes ticked at that moment. With `series` left at 0 the extra panel is not touched, so
        // a press writes a single variant.
        open_block(std::filesystem::path(VARITASK_DATA) / "blocks" / "primer.zbk");
        click_box(task_box(0));
        click_box(task_box(1));
        click("Command4");
        if (series > 0) {
            click("Command6");
            click_box(box("Check4"));
            QLineEdit *count = child<QLineEdit>("Text5");
            // The field may already hold a number. Selecting it makes the typed digits replace
            // that number instead of joining it.
            count->selectAll();
            QTest::keyClicks(count, QString::number(series));
            settle();
        }
    }
    /// The text of a PDF, as poppler's pdftotext reads it.
    static std::string pdf_text(const std::filesystem::path &pdf) {
        QProcess tool;
        // The "-" sends the text to standard output instead of a file beside the PDF. Arguments go
        // as a list, so a path with blanks needs no quoting.
        tool.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
        // False both when the tool cannot start and when it runs past 20 seconds. The returned
        // sentence holds none of the phrases the tests look for, so their checks fail.
        if (!tool.waitForFinished(20000))
            return "(pdftotext did not run)";
        return tool.readAllStandardOutput().toStdString();
    }
    std::string status() const { return child<QLabel>("status_path")->text().toStdString(); }
    static std::vector<std::string> files_in(const std::filesystem::path &folder) {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so the names are sorted to be comparable with a
        // literal list. The order is by bytes: '.' comes before '_', which puts "series.pdf" ahead
        // of "series_otv.pdf".
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ExportTest, TheMenuItemsFollowCommand3) {
    QAction *pdf = window->findChild<QAction *>("menu_export_pdf");
    QAction *moodle = window->findChild<QAction *>("menu_export_moodle");
    // The lines below dereference both pointers, so a renamed or missing menu item has to end the
    // test here.
    ASSERT_NE(pdf, nullptr);
    ASSERT_NE(moodle, nullptr);
    EXPECT_EQ(pdf->text().toStdString(), "Экспорт серии в PDF…");
    EXPECT_EQ(moodle->text().toStdString(), "Экспорт в Moodle XML…");
    EXPECT_FALSE(pdf->isEnabled());
    EXPECT_FALSE(moodle->isEnabled());
    project();
    EXPECT_TRUE(pdf->isEnabled());
    EXPECT_TRUE(moodle->isEnabled());
}

TEST_F(ExportTest, ASeriesAsPdfWithItsKey) {
    project(3);
    std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    // Calls the export directly, without the file dialog; the menu's own route is covered by the
    // tests that trigger menu_export_pdf.
    window->export_series(ExportKind::pdf, out / "series.pdf");
    EXPECT_TRUE(take_messages().empty());
    // Comparing the whole folder listing also proves that no temporary file stays behind. The
    // key's name is the chosen stem plus "_otv".
    EXPECT_EQ(files_in(out), (std::vector<std::string>{"series.pdf", "series_otv.pdf"}));
    // Every variant of the series reached the export, in order.
    std::string copies = pdf_text(out / "series.pdf");
    std::size_t at = 0;
    for (int n = 1; n <= 3; ++n) {
        // Each search starts at the previous hit, so the titles must appear in the order 1, 2, 3.
        // The blank after the number keeps "1" from matching "10". After a miss `at` is npos, and
        // the searches that follow miss too.
        at = copies.find("Вариант теста" + std::to_string(n) + " ", at);
        EXPECT_NE(at, std::string::npos) << n << "\n" << copies;
    }
    // The first five bytes are enough to tell a real PDF from an empty or wrongly typed file; the
    // key's contents are not examined here.
    EXPECT_EQ(testing::TempDir::read(out / "series_otv.pdf").substr(0, 5), "%PDF-");
    for (int n = 1; n <= 3; ++n) // the same press: the HTML variants are written as well
        EXPECT_TRUE(std::filesystem::exists(work / ("kro" + std::to_string(n) + ".html"))) << n;
    EXPECT_EQ(text("Text3").toStdString(), "3");
    EXPECT_NE(status().find((out / "series.pdf").string()), std::string::npos) << status();
    EXPECT_NE(status().find((out / "series_otv.pdf").string()), std::string::npos) << status();
    EXPECT_TRUE(button("Command3")->isEnabled());
    // Null means that no override cursor is left on Qt's stack, so the busy pointer set for the
    // export was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_EQ(button("open_variant")->text().toStdString(), "Открыть файл");
    click("open_variant");
    click("open_folder");
    // The URLs are indexed next, so their number has to be certain. The first button opens the PDF
    // itself, not the last HTML variant, and the second opens the folder chosen for the export,
    // not the working folder.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString((out / "series.pdf").string())));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QString::fromStdString(out.string())));
}

TEST_F(ExportTest, OneVariantAsAMoodleBankNamedAfterItsFile) {
    project();
    // The blank and the Cyrillic letters are deliberate: the file's stem, "Контрольная 1", has to
    // reach the category names unchanged.
    std::filesystem::path bank = dir.path() / "Контрольная 1.xml";
    window->export_series(ExportKind::moodle, bank);
    EXPECT_TRUE(take_messages().empty());
    ASSERT_TRUE(std::filesystem::exists(bank));
    EXPECT_TRUE(std::filesystem::exists(work / "kro1.html"));
    EXPECT_FALSE(std::filesystem::exists(work / "kro2.html")); // no series asked for: one variant

    QFile file(QString::fromStdString(bank.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<std::string> categories;
    int questions = 0;
    bool in_category = false;
    // A bank holds `question` elements of type "category" as well as real ones, and only the
    // latter are counted. A `text` element is taken as a category name while the reader is inside
    // `category`; the texts of real questions come when the flag is false again. readElementText()
    // reads up to the closing tag of `text`, so the end of `category` is still seen by the next
    // readNext().
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"question" &&
            xml.attributes().value("type") != u"category")
            ++questions;
        else if (xml.isStartElement() && xml.name() == u"category")
            in_category = true;
        else if (xml.isEndElement() && xml.name() == u"category")
            in_category = false;
        else if (in_category && xml.isStartElement() && xml.name() == u"text")
            categories.push_back(xml.readElementText().toStdString());
    }
    // atEnd() also turns true at a parse error, so without this check a bank cut short could pass
    // for a complete one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // One category per task, under the file's stem. Two tasks in one variant give two categories
    // with one question in each, hence the count of 2 below.
    EXPECT_EQ(categories, (std::vector<std::string>{"$course$/top/Контрольная 1/Задание 1",
                                                    "$course$/top/Контрольная 1/Задание 2"}));
    EXPECT_EQ(questions, 2);
    EXPECT_NE(status().find(bank.string()), std::string::npos) << status();
}

TEST_F(ExportTest, RefusalsWriteNoExportAndChangeNothingMore) {
    // A folder that is not there: refused before any variant is written.
    project(2);
    window->export_series(ExportKind::pdf, dir.path() / "no-such-folder" / "series.pdf");
    std::vector<std::string> messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no-such-folder"), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(work / "kro1.html"));
    // is_empty() throws if the folder is missing, so this line also requires that ImageF exists
    // before anything has been pressed.
    EXPECT_TRUE(std::filesystem::is_empty(work / "ImageF"));
    EXPECT_EQ(text("Text3").toStdString(), "0");
    // The refused export must not use up a variant number: nom_file still has its starting value,
    // and Text3 still shows 0 written.
    EXPECT_EQ(window->state().engine.nom_file, 1);
    EXPECT_TRUE(button("Command3")->isEnabled());

    // A press that is refused (its block is gone): no bank, no temporary file left beside it.
    std::filesystem::path block = dir.write("gone.zbk", block_of(2));
    trigger("menu_new_project");
    open_block(block);
    click_box(task_box(0));
    click("Command4");
    std::filesystem::remove(block);
    // The folder exists and is empty before the export. The refusal is therefore about the block
    // and not the target, and is_empty() below covers the bank and any temporary file at once.
    std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    window->export_series(ExportKind::moodle, out / "bank.xml");
    messages = take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gone.zbk"), std::string::npos) << messages[0];
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_FALSE(std::filesystem::exists(work / "kro1.html"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportTest, WithAnswerSheetsTheStoreGoesBesideThePdf) {
    project(2);
    std::filesystem::path out = dir.path() / "sheets";
    std::filesystem::create_directories(out);
    QTimer::singleShot(0, window.get(), [&] {
        auto *dialog = window->findChild<QFileDialog *>("export_dialog");
        ASSERT_NE(dialog, nullptr);
        auto *sheets = dialog->findChild<QCheckBox *>("export_sheets");
        ASSERT_NE(sheets, nullptr);
        EXPECT_EQ(sheets->text().toStdString(), "С бланками ответов");
        sheets->setChecked(true);
        dialog->selectFile(QString::fromStdString((out / "class.pdf").string()));
        static_cast<QDialog *>(dialog)->accept();
    });
    trigger("menu_export_pdf");
    EXPECT_TRUE(take_messages().empty());
    EXPECT_EQ(files_in(out), (std::vector<std::string>{"class.pdf", "class.vtseries", "class_otv.pdf"}));
    std::string copies = pdf_text(out / "class.pdf");
    EXPECT_NE(copies.find("Ответы отметьте на бланке"), std::string::npos);
    EXPECT_NE(copies.find("Закрасьте квадрат полностью ручкой или тёмным карандашом"), std::string::npos);
}

TEST_F(ExportTest, ASeriesWithSheetsExportedAgainKeepsItsEarlierVariantsInThePdf) {
    project(2);
    std::filesystem::path out = dir.path() / "sheets";
    std::filesystem::create_directories(out);
    window->export_series(ExportKind::pdf, out / "class.pdf", true);
    ASSERT_TRUE(take_messages().empty());
    // The next export continues the store beside the PDF: the PDF holds the whole series.
    window->export_series(ExportKind::pdf, out / "class.pdf", true);
    std::vector<std::string> said = take_messages();
    ASSERT_TRUE(said.empty()) << said[0];
    std::string copies = pdf_text(out / "class.pdf");
    for (int variant = 1; variant <= 4; ++variant)
        EXPECT_NE(copies.find("Вариант " + std::to_string(variant) + "\n"), std::string::npos)
            << "variant " << variant << " is not in the PDF";
    EXPECT_EQ(SeriesStore::open(out / "class.vtseries").summary().variants, 4);
}

TEST_F(ExportTest, TheMenuAsksForTheFile) {
    project();
    std::filesystem::path chosen = dir.path() / "series"; // typed without its extension
    QTimer::singleShot(0, window.get(), [&] {
        auto *dialog = window->findChild<QFileDialog *>("export_dialog");
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(chosen.string()));
        static_cast<QDialog *>(dialog)->accept(); // as "Save" does: the typed name checked, its suffix added
    });
    // The name typed was "series"; the suffix is added when the dialog is accepted, and the key's
    // name is built from the result, giving series.pdf and series_otv.pdf.
    trigger("menu_export_pdf");
    EXPECT_TRUE(take_messages().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "series.pdf"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "series_otv.pdf"));

    // Cancelled: nothing is pressed.
    QTimer::singleShot(0, window.get(), [&] { window->findChild<QFileDialog *>("export_dialog")->reject(); });
    // The PDF export above has already written kro1.html, so another press would write kro2.html.
    // Its absence shows that cancelling the dialog stops before the press.
    trigger("menu_export_moodle");
    EXPECT_FALSE(std::filesystem::exists(work / "kro2.html"));
}

} // namespace
} // namespace varitask::app
