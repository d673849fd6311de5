#include "exports/pdf_export.h"

#include "core/cp1251.h"
#include "core/refused.h"
#include "readers.h"
#include "series_fixture.h"
#include "tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace varitask {
namespace {

using testing::key_rows;
using testing::lines_of;
using testing::output_of;
using testing::quoted;
using testing::trimmed;

// GoogleTest makes a new fixture object for each test, so each has its own directory and the fixed
// file names do not clash.
class PdfExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // one of the tools reports a skip and not a failure.
        for (const char *tool : {"pdfinfo", "pdftotext", "pdffonts", "pdfimages"})
            if (!testing::have_tool(tool))
                GTEST_SKIP() << tool << " (poppler-utils) is not installed";
    }

    std::filesystem::path write(const std::vector<Variant> &series) {
        std::filesystem::path file = dir.path() / "серия.pdf";
        auto pdf = pdf_export(file);
        for (const Variant &v : series)
            pdf->add(v);
        // The files are complete only after finish(), which comes once all variants are added. It
        // names the pupils' file first and the answers file second, and the comparison below
        // depends on that order.
        std::vector<std::filesystem::path> written = pdf->finish();
        EXPECT_EQ(written, (std::vector<std::filesystem::path>{file, dir.path() / "серия_otv.pdf"}));
        return file;
    }

    static int pages(const std::filesystem::path &pdf) {
        std::smatch m;
        // The match keeps iterators into the searched string, so the output needs a variable that
        // outlives it. When no page count is found the result is -1, which fails the callers'
        // minimum and keeps them from looping over nothing.
        std::string info = output_of("pdfinfo " + quoted(pdf));
        return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    }

    static std::string page_text(const std::filesystem::path &pdf, int page) {
        std::string p = std::to_string(page);
        return output_of("pdftotext -layout -f " + p + " -l " + p + " " + quoted(pdf) + " -");
    }

    static std::string first_line(const std::string &text) {
        for (const std::string &line : lines_of(text))
            if (!trimmed(line).empty())
                return trimmed(line);
        return {};
    }

    // pdftotext ends a page with a form feed, so a line holding just that is passed over to reach
    // the footer.
    static std::string last_line(const std::string &text) {
        std::string last;
        for (const std::string &line : lines_of(text))
            if (!trimmed(line).empty() && trimmed(line) != "\f")
                last = trimmed(line);
        return last;
    }

    testing::TempDir dir;
};

/// A variant of many plain tasks, each with texts found only in it, so its page can be told.
Variant long_variant(int n, int tasks) {
    Variant v = testing::fixture_variant(n);
    v.tasks.clear();
    // Task 3, for example, gets the expression 103x=203 and the last option 1307, and its key D
    // names that option. The tests look for "103x=" and "D. 1307".
    for (int k = 1; k <= tasks; ++k)
        v.tasks.push_back(testing::plain_task(
            k, std::to_string(100 + k) + "<b>x</b>=" + std::to_string(200 + k),
            {" 3", "-1", " 2", " 1" + std::to_string(k) + "07"}, "D", " 1" + std::to_string(k) + "07"));
    // The content is filled after the tasks are replaced, so that it reflects the new ones.
    fill_content(v);
    return v;
}

TEST_F(PdfExportTest, EveryVariantStartsAPageWithItsTitleAndPagesAreNumberedWithinIt) {
    std::vector<Variant> series{testing::fixture_variant(1), long_variant(2, 16),
                                testing::fixture_variant(3)};
    std::filesystem::path pdf = write(series);
    int total = pages(pdf);
    ASSERT_GE(total, 4); // the long variant takes more than one page

    std::vector<std::string> titles;
    int page_in_variant = 0;
    std::string number;
    for (int p = 1; p <= total; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        std::string text = page_text(pdf, p);
        std::smatch m;
        std::string footer = last_line(text);
        ASSERT_TRUE(std::regex_match(footer, m, std::regex("Вариант (\\d+), стр\\. (\\d+)"))) << footer;
        // The number starts empty, so page 1 opens a variant as well. A variant whose pages were
        // not consecutive would add its title twice and fail the comparison after the loop.
        if (m[1] != number) {
            number = m[1];
            page_in_variant = 0;
            // A variant's first page begins with its title and the pupil's line.
            titles.push_back(first_line(text));
            EXPECT_NE(text.find("Фамилия, имя ____________"), std::string::npos);
            EXPECT_NE(text.find("Класс ______"), std::string::npos);
        }
        // The counter is reset to 0 and raised before the comparison, so a variant's first page
        // must say 1. A variant of two pages must read 1, 2 before the next one starts at 1 again.
        EXPECT_EQ(std::stoi(m[2]), ++page_in_variant);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Вариант теста1 * * * 21.12.2005", "Вариант теста2 * * * 21.12.2005",
                                        "Вариант теста3 * * * 21.12.2005"}));
}

TEST_F(PdfExportTest, NoTaskIsSplitAcrossPages) {
    std::filesystem::path pdf = write({long_variant(1, 16)});
    int total = pages(pdf);
    // On a single page nothing could be split, and the test would prove nothing.
    ASSERT_GE(total, 2);
    std::vector<std::string> texts;
    for (int p = 1; p <= total; ++p)
        texts.push_back(page_text(pdf, p));
    for (int k = 1; k <= 16; ++k) {
        SCOPED_TRACE("task " + std::to_string(k));
        // Its question, its expression and its last option stand on one page, and only there.
        std::regex question("Задание № " + std::to_string(k) + "(\\s|$)");
        std::string expression = std::to_string(100 + k) + "x=", option = "D. 1" + std::to_string(k) + "07";
        int found = 0;
        for (const std::string &text : texts) {
            // The question's pattern demands a blank or the end after the number; otherwise task 1
            // would also be found in the headings of tasks 10 to 16.
            bool q = std::regex_search(text, question);
            // Comparing for equality works both ways: a page with the question must hold the other
            // two texts, and a page without it must hold neither.
            EXPECT_EQ(q, text.find(expression) != std::string::npos);
            EXPECT_EQ(q, text.find(option) != std::string::npos);
            found += q;
        }
        EXPECT_EQ(found, 1);
    }
    // The answer sheet comes after the last task.
    EXPECT_NE(texts.back().find("Правильные ответы внесите в ниже приведенную таблицу"), std::string::npos);
    EXPECT_NE(texts.back().find("Номера заданий"), std::string::npos);
}

TEST_F(PdfExportTest, TextIsRealWithEveryFontEmbeddedAndNoPictureBelowPrintResolution) {
    std::filesystem::path pdf = write(testing::fixture_series(2));
    for (const std::filesystem::path &file : {pdf, dir.path() / "серия_otv.pdf"}) {
        SCOPED_TRACE(file.filename().string());
        std::vector<std::string> fonts = lines_of(output_of("pdffonts " + quoted(file)));
        // pdffonts prints two heading lines first, so more than two lines means at least one font
        // is listed.
        ASSERT_GT(fonts.size(), 2u);
        for (std::size_t i = 2; i < fonts.size(); ++i) {
            std::istringstream row(fonts[i]);
            std::vector<std::string> words;
            for (std::string w; row >> w;)
                words.push_back(w);
            ASSERT_GE(words.size(), 6u) << fonts[i];
            // The column is counted from the end because a font type can consist of several words.
            // The last five words are embedded, subset, unicode and the two numbers of the object
            // ID.
            EXPECT_EQ(words[words.size() - 5], "yes") << "not embedded: " << fonts[i];
        }
        // pdfimages -list: two heading lines, then one line per image with its x-ppi and y-ppi.
        std::vector<std::string> images = lines_of(output_of("pdfimages -list " + quoted(file)));
        for (std::size_t i = 2; i < images.size(); ++i) {
            std::istringstream row(images[i]);
            std::vector<std::string> words;
            for (std::string w; row >> w;)
                words.push_back(w);
            ASSERT_GE(words.size(), 14u) << images[i];
            // Words 12 and 13 are the horizontal and vertical resolution, since the object ID
            // before them takes two words. A file without images has no rows here and passes.
            EXPECT_GE(std::stod(words[12]), 300) << images[i];
            EXPECT_GE(std::stod(words[13]), 300) << images[i];
        }
    }
    // Formulas are text and strokes too: the root task's picture reads back as its letters.
    std::string text = output_of("pdftotext " + quoted(pdf) + " -");
    EXPECT_NE(text.find("x+1"), std::string::npos);
    EXPECT_NE(text.find("Решите уравнение"), std::string::npos);
    EXPECT_NE(text.find("C. 0,5"), std::string::npos);
}

TEST_F(PdfExportTest, ALessThanThatStartsNoTagIsPrintedAsTheDocumentShowsIt) {
    Variant v = testing::fixture_variant(1);
    // The "<" before a digit opens no tag and has to survive, while the tags around the letters
    // and the underlined ">" have to vanish from the text.
    v.tasks[0].expression = "<b>x</b>-7<0  <br> <b>x</b>+ 4<u>></u>0  ";
    v.tasks[0].options[0] = "1 <2";
    fill_content(v);
    std::string text = output_of("pdftotext -layout " + quoted(write({v})) + " -");
    EXPECT_NE(text.find("x-7<0"), std::string::npos);
    EXPECT_NE(text.find("x+ 4>0"), std::string::npos);
    EXPECT_NE(text.find("A. 1 <2"), std::string::npos);
}

TEST_F(PdfExportTest, KeyHoldsEveryVariantsKeyLettersInOrder) {
    std::vector<Variant> series = testing::fixture_series(3);
    write(series);
    std::filesystem::path key = dir.path() / "серия_otv.pdf";
    auto rows = key_rows(output_of("pdftotext -layout " + quoted(key) + " -"));
    ASSERT_EQ(rows.size(), series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        SCOPED_TRACE("variant " + series[i].number_text);
        std::vector<std::pair<int, std::string>> expected;
        for (const VariantTask &t : series[i].tasks)
            expected.emplace_back(t.number, t.option_mode == OptionMode::none ? "" : t.key);
        EXPECT_EQ(rows[i], expected);
    }
    // The answers as the pupil sees them stand beside the letters.
    std::string text = output_of("pdftotext -layout " + quoted(key) + " -");
    EXPECT_NE(text.find("{ 1; 2};"), std::string::npos);
    EXPECT_NE(text.find("нет решения"), std::string::npos);
    EXPECT_NE(text.find("2,5"), std::string::npos);
    EXPECT_EQ(text.find("2,5! 3"), std::string::npos) << "the asked root only, not the other one too";
}

TEST_F(PdfExportTest, ManyVariantsKeepTheirKeyTablesWholeOnAPage) {
    std::vector<Variant> series = testing::fixture_series(7);
    write(series);
    std::filesystem::path key = dir.path() / "серия_otv.pdf";
    int total = pages(key);
    // The tables must fill more than one page, or none of them could be broken.
    ASSERT_GE(total, 2);
    int titles = 0;
    for (int p = 1; p <= total; ++p) {
        auto rows = key_rows(page_text(key, p));
        // A table cut by a page end would show up as two pieces, each with fewer than six tasks.
        // The sum of the pieces is checked against the seven variants at the end.
        for (const auto &variant : rows)
            EXPECT_EQ(variant.size(), 6u) << "a variant's key broken on page " << p;
        titles += static_cast<int>(rows.size());
        EXPECT_EQ(last_line(page_text(key, p)), "Ответы, стр. " + std::to_string(p));
    }
    EXPECT_EQ(titles, 7);
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

TEST_F(PdfExportTest, AnExactRootInTheKeyIsDrawnWithItsSign) {
    Variant v = testing::fixture_variant(1);
    v.tasks = {testing::plain_task(1, "<b>x</b><sup>2</sup>=73", {}, " 8.544", " 8.54400")};
    v.tasks[0].option_mode = OptionMode::none;
    v.tasks[0].asked.kind = AskedAnswer::Kind::value;
    v.tasks[0].asked.values = {{" sqrt(73)", std::sqrt(73.0)}};
    fill_content(v);
    write({v});
    std::string text = output_of("pdftotext -layout " + quoted(dir.path() / "серия_otv.pdf") + " -");
    EXPECT_NE(text.find("√73"), std::string::npos) << text;
    EXPECT_EQ(text.find("sqrt"), std::string::npos) << text;
}

} // namespace
} // namespace varitask
