#include "exports/series_export.h"

#include "core/cp1251.h"
#include "exports/html_text.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

/// Records of RFC 4180 text: fields split at commas outside quotes, records at CR LF.
std::vector<std::vector<std::string>> read_csv(const std::string &text) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        std::string &field = records.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.emplace_back(1);
            ++i;
        } else {
            field += c;
        }
    }
    if (records.back().size() == 1 && records.back()[0].empty())
        records.pop_back();
    return records;
}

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
    EXPECT_EQ(records[0], (std::vector<std::string>{"Вариант", "Задание", "Ключ", "Ответ"}));
    std::size_t r = 1;
    for (const Variant &v : series)
        for (const VariantTask &t : v.tasks) {
            SCOPED_TRACE("variant " + v.number_text + " task " + std::to_string(t.number));
            ASSERT_EQ(records[r].size(), 4u);
            EXPECT_EQ(records[r][0], v.number_text);
            EXPECT_EQ(records[r][1], std::to_string(t.number));
            EXPECT_EQ(records[r][2], t.option_mode == 2 ? "" : t.key);
            ++r;
        }
    // The answer as the pupil sees it: the keyed option, the key text without options, a formula
    // picture as its formula.
    EXPECT_EQ(records[1][3], "3");
    EXPECT_EQ(records[3][3], "{ 1; 2};");
    EXPECT_EQ(records[4][3], "1/2 ; x= 1;");
    EXPECT_EQ(records[5][3], "2,5! 3");
    EXPECT_EQ(records[6][3], "");
    EXPECT_EQ(records[11][3], "нет решения");
}

TEST(CsvKeyExport, QuotesFieldsThatNeedIt) {
    testing::TempDir dir;
    Variant v = testing::fixture_variant(1);
    v.number_text = "1,5";
    v.tasks.resize(1);
    v.tasks[0].option_mode = 2;
    v.tasks[0].key = cp("x = \"два\", <b>или</b>&nbsp;три<br>четыре");
    auto records = export_csv({v}, dir);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], (std::vector<std::string>{"1,5", "1", "", "x = \"два\", или три четыре"}));
}

} // namespace
} // namespace varitask
