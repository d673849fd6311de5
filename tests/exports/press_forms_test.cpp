// A seeded series of a real press, written as HTML documents and in the three exports: every form
// holds the same variants, and the exports agree with the documents a pupil gets on paper.
#include "../window/press_fixture.h"
#include "exports/csv_key_export.h"
#include "exports/moodle_export.h"
#include "exports/pdf_export.h"
#include "readers.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

/// What a variant document shows: each option list's items and the answers part's key entries.
struct Document {
    std::vector<std::vector<std::string>> options; // UTF-8, per task with a list, in order
    std::vector<std::string> keys;                 // task 1 .. T
};

// Works line by line and expects a whole option list on one line and each key cell on a line of
// its own.
Document read_document(const std::vector<std::string> &lines) {
    Document d;
    bool answers = false, key_row = false;
    for (const std::string &line : lines) {
        if (line.rfind("<li>", 0) == 0) {
            std::string items = line.substr(0, line.find("</ol>"));
            std::vector<std::string> list;
            // For "<li>3<li>-1" the first pass takes the "3" between positions 4 and 5 and moves
            // to 5. The second finds no further item and takes the rest, "-1". Then at is npos,
            // the next search fails and the loop ends.
            for (std::size_t at = 0; (at = items.find("<li>", at)) != std::string::npos;) {
                std::size_t next = items.find("<li>", at + 4);
                list.push_back(items.substr(at + 4, next == std::string::npos ? next : next - at - 4));
                at = next;
            }
            d.options.push_back(list);
        }
        // Once set, the flag stays set, so the heading of the answers part separates its cells
        // from any table before it.
        answers = answers || line.rfind("<h5>", 0) == 0;
        // After the heading cell, each line that starts with a cell gives a key. The 9 subtracted
        // is the length of the opening and closing tags together: "<td>BD</td>" has 11 characters
        // and leaves BD, and an empty cell leaves an empty key.
        if (answers && line.find("<th>Правильный ответ</th>") != std::string::npos)
            key_row = true;
        else if (key_row && line.rfind("<td>", 0) == 0)
            d.keys.push_back(line.substr(4, line.size() - 9));
    }
    return d;
}

class PressForms : public testing::PressTest {};

TEST_F(PressForms, ASeededSeriesIsTheSameSeriesInEveryForm) {
    for (const char *tool : {"pdftotext", "pdfinfo"})
        if (!testing::have_tool(tool))
            GTEST_SKIP() << tool << " (poppler-utils) is not installed";
    add_block(std::filesystem::path(VARITASK_FIXTURES) / "variants" / "reference.zbk",
              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    s.form.Check4.ticked = true;
    s.form.Text5.caption = "3";
    std::filesystem::path out = dir.path() / "exports";
    std::filesystem::create_directories(out);
    std::vector<std::unique_ptr<SeriesSink>> exports;
    exports.push_back(pdf_export(out / "series.pdf"));
    exports.push_back(moodle_export(out / "bank.xml", cp("Все виды"), true));
    exports.push_back(csv_key_export(out / "key.csv"));
    WindowPress how;
    for (auto &e : exports)
        how.exports.push_back(e.get());
    PressOutcome result = press(how);
    ASSERT_EQ(result.refusal, "");
    ASSERT_EQ(result.variants_written, 3);

    std::vector<Document> documents;
    for (int n = 1; n <= 3; ++n)
        documents.push_back(read_document(lines("kro" + std::to_string(n) + ".html")));

    auto pdf_keys = testing::key_rows(
        testing::output_of("pdftotext -layout " + testing::quoted(out / "series_otv.pdf") + " -"));
    auto csv = testing::read_csv(testing::TempDir::read(out / "key.csv").substr(3));
    std::vector<testing::Question> bank = testing::read_bank(out / "bank.xml");
    ASSERT_EQ(pdf_keys.size(), 3u);
    std::size_t row = 1;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("variant " + std::to_string(n));
        const Document &d = documents[n - 1];
        ASSERT_EQ(d.keys.size(), 11u);
        ASSERT_EQ(pdf_keys[n - 1].size(), 11u);
        std::size_t list = 0;
        for (int k = 1; k <= 11; ++k) {
            SCOPED_TRACE("task " + std::to_string(k));
            const std::string &key = d.keys[k - 1];
            EXPECT_EQ(pdf_keys[n - 1][k - 1], std::make_pair(k, key));
            ASSERT_LT(row, csv.size());
            EXPECT_EQ(csv[row], (std::vector<std::string>{std::to_string(n), std::to_string(k), key,
                                                          csv[row][3], csv[row][4]}));
            ++row;
            if (key.empty())
                continue; // a kind the press skips: no row, no question
            // The bank's question of this variant and task: its options are the document's list,
            // the keyed one at full marks.
            const std::vector<std::string> &options = d.options.at(list++);
            QString name =
                QString::fromStdString("Вариант " + std::to_string(n) + ", задание " + std::to_string(k));
            auto q = std::find_if(bank.begin(), bank.end(),
                                  [&](const testing::Question &q) { return q.name == name; });
            ASSERT_NE(q, bank.end());
            EXPECT_EQ(q->category,
                      QString::fromStdString("$course$/top/Все виды/Задание " + std::to_string(k)));
            ASSERT_EQ(q->answers.size(), options.size());
            for (std::size_t i = 0; i < options.size(); ++i) {
                bool keyed = key.find(static_cast<char>('A' + i)) != std::string::npos;
                EXPECT_EQ(q->answers[i].fraction, !keyed            ? (key.size() == 1 ? "0" : "-50")
                                                  : key.size() == 1 ? "100"
                                                                    : "50");
                if (options[i].find("<img") == std::string::npos)
                    EXPECT_EQ(q->answers[i].text.text.toStdString(), options[i]);
                else
                    EXPECT_EQ(q->answers[i].text.files.size(), 1u);
            }
        }
    }
    EXPECT_EQ(row, csv.size());

    // The pupils' copies: each variant from a new page, in order.
    std::string first =
        testing::output_of("pdftotext -f 1 -l 1 " + testing::quoted(out / "series.pdf") + " -");
    EXPECT_EQ(first.substr(0, first.find('\n')), "Вариант теста1 * * * 21.12.2005");
    std::string all = testing::output_of("pdftotext " + testing::quoted(out / "series.pdf") + " -");
    std::size_t one = all.find("Вариант теста1 *"), two = all.find("Вариант теста2 *"),
                three = all.find("Вариант теста3 *");
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_NE(three, std::string::npos);
}

} // namespace
} // namespace varitask
