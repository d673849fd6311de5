// Text that comes from outside the program, written where another program reads it: a CSV cell a
// spreadsheet opens, a line a terminal shows.
#include "core/csv.h"
#include "core/files.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(CsvCell, ACellASpreadsheetWouldRunIsWrittenAsTextAndEveryOtherAsItIs) {
    struct Case {
        std::string text, cell;
    };
    const std::vector<Case> cases{
        {"Иванов Пётр", "Иванов Пётр"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"=1+2", "'=1+2"},
        {"+7 915", "'+7 915"},
        {"-x", "'-x"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\tTAB", "'\tTAB"},
        {"\r=1", "\"'\r=1\""},
        {"-2", "-2"}, // a number is run as nothing: it stays a number
        {"+0.5", "+0.5"},
        {"-3,25", "\"-3,25\""},
        {"-2; 3", "'-2; 3"},
        {"-7/4", "-7/4"},
        {"-7/", "'-7/"},
        {"-1/2/3", "'-1/2/3"},
        {"-0.5/2", "'-0.5/2"},
        {"a,b", "\"a,b\""},
        {"x=-3", "x=-3"}, // only the first character makes a formula
        {"", ""},
        {"-", "'-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(csv_cell(c.text), c.cell) << c.text;
}

TEST(Printable, ControlCharactersOfAnOutsideTextAreShownEscaped) {
    struct Case {
        std::string text, shown;
    };
    const std::vector<Case> cases{
        {"scan 1.png", "scan 1.png"},
        {"скан.png", "скан.png"},
        {"a\x1b]0;title\x07.png", "a\\x1B]0;title\\x07.png"},
        {"x\x1b[2J", "x\\x1B[2J"},
        {"VT:ABC\nscore 13/13", "VT:ABC\\x0Ascore 13/13"},
        {"a\rb\tc\x7f", "a\\x0Db\\x09c\\x7F"},
        {"csi \xc2\x9b"
         "31m",
         "csi \\xC2\\x9B31m"}, // C1 control in UTF-8
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

} // namespace
} // namespace varitask
