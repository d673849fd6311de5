#include "exports/csv_key_export.h"

#include "core/cp1251.h"
#include "exports/keys.h"
#include "readers.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using testing::read_csv;

std::vector<std::vector<std::string>> export_csv(const std::vector<Variant> &series, testing::TempDir &dir) {
    std::filesystem::path file = dir.path() / "ключ.csv";
    auto csv = csv_key_export(file);
    for (const Variant &v : series)
        csv->add(v);
    EXPECT_EQ(csv->finish(), std::vector<std::filesystem::path>{file});
    std::string text = testing::TempDir::read(file);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    return read_csv(text.substr(3));
}

TEST(CsvKeyExport, ReadBackItEqualsTheKeys) {
    testing::TempDir dir;
    std::vector<Variant> series = testing::fixture_series(3);
    auto records = export_csv(series, dir);
    ASSERT_EQ(records.size(), 1 + 3 * 6u);
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"Вариант", "Задание", "Ключ", "Ответ", "Ответ по условию"}));
    std::size_t r = 1;
    for (const Variant &v : series)
        for (const VariantTask &t : v.tasks) {
            SCOPED_TRACE("variant " + v.number_text + " task " + std::to_string(t.number));
            ASSERT_EQ(records[r].size(), 5u);
            EXPECT_EQ(records[r][0], v.number_text);
            EXPECT_EQ(records[r][1], std::to_string(t.number));
            EXPECT_EQ(records[r][2], t.option_mode == OptionMode::none ? "" : t.key);
            ++r;
        }
    // The answer as the pupil sees it: the keyed option, without options the answer the question
    // asks (not the second root the key entry also names), a formula picture as its formula.
    EXPECT_EQ(records[1][3], "3");
    EXPECT_EQ(records[3][3], "{ 1; 2};");
    EXPECT_EQ(records[4][3], "1/2 ; x= 1;");
    EXPECT_EQ(records[5][3], "2,5");
    EXPECT_EQ(records[6][3], "");
    EXPECT_EQ(records[11][3], "нет решения");
    // The answer in the form the wording asks: a value, the pair (x; y), nothing for a skipped kind.
    EXPECT_EQ(records[1][4], "3");
    EXPECT_EQ(records[3][4], "(1; 2)");
    EXPECT_EQ(records[5][4], "2,5");
    EXPECT_EQ(records[6][4], "");
    EXPECT_EQ(records[11][4], "нет решения");
}

TEST(CsvKeyExport, QuotesFieldsThatNeedIt) {
    testing::TempDir dir;
    Variant v = testing::fixture_variant(1);
    v.number_text = "1,5";
    v.tasks.resize(1);
    v.tasks[0].option_mode = OptionMode::none;
    v.tasks[0].answer = cp("x = \"два\", или три");
    testing::ask(v.tasks[0], "n"); // an answer that is a text
    fill_content(v);
    auto records = export_csv({v}, dir);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1],
              (std::vector<std::string>{"1,5", "1", "", "x = \"два\", или три", "x = \"два\", или три"}));
}

} // namespace
} // namespace varitask
