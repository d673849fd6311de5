// Every CSV the program writes quotes its cells through one writer.
#include "core/csv.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(Csv, CellsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        const char *cell, *written;
    };
    const Case cases[] = {
        {"", ""},
        {"12", "12"},
        {"x = 2; 3", "x = 2; 3"},
        {"2,5", "\"2,5\""},
        {"say \"yes\"", "\"say \"\"yes\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"Ответ: 0,5", "\"Ответ: 0,5\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(csv_cell(c.cell), c.written) << c.cell;
    EXPECT_EQ(csv_line({"a", "b,c", ""}, "\r\n"), "a,\"b,c\",\r\n");
    EXPECT_EQ(csv_line({}, "\n"), "\n");
}

} // namespace
} // namespace varitask
