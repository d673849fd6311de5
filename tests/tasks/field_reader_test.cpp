#include "core/cp1251.h"
#include "core/refused.h"
#include "tasks/field_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace varitask {
namespace {

// Asks at_end before each read, since next_field refuses when nothing is left. A final line end
// adds no empty field.
std::vector<std::string> fields(const std::string &text, FieldMode mode) {
    FieldReader reader = FieldReader::from_text(text, "t.zbk", mode);
    std::vector<std::string> out;
    while (!reader.at_end())
        out.push_back(reader.next_field("the next field"));
    return out;
}

using Fields = std::vector<std::string>;

// In block mode an unquoted number takes its shortest form, so "01" gives "1" and "2.50" gives
// "2.5", but "12x" is no number and stays.
TEST(FieldReader, SplitsQuotesCommasAndBlanks) {
    struct Case {
        const char *name;
        std::string text;
        FieldMode mode;
        Fields expected;
    } cases[] = {
        {"one field per line", "abc\r\ndef\r\n", FieldMode::block, {"abc", "def"}},
        {"comma splits a line", "!Solve, then check\r\n", FieldMode::block, {"!Solve", "then check"}},
        {"leading blanks and tabs skipped", "  \tabc\r\n", FieldMode::block, {"abc"}},
        {"trailing blanks kept", "abc  \r\n", FieldMode::block, {"abc  "}},
        {"empty line is an empty field", "a\r\n\r\nb\r\n", FieldMode::block, {"a", "", "b"}},
        {"quotes removed, rest to the comma skipped", "\"a,b\"xyz,c\r\n", FieldMode::block, {"a,b", "c"}},
        {"quoted field then line end", "\"x y\"\r\nz\r\n", FieldMode::block, {"x y", "z"}},
        {"open quote ends with its line", "\"abc\r\nd\r\n", FieldMode::block, {"abc", "d"}},
        {"LF and CR line ends", "a\nb\rc", FieldMode::block, {"a", "b", "c"}},
        {"no line end at the end", "a\r\nb", FieldMode::block, {"a", "b"}},
        {"number form in blocks", "01\r\n2.50\r\n 7 \r\n12x\r\n", FieldMode::block, {"1", "2.5", "7", "12x"}},
        {"quoted number stays text", "\"01\"\r\n", FieldMode::block, {"01"}},
        {"projects keep numbers as text", " 1 \r\n01\r\n", FieldMode::project, {"1 ", "01"}},
        {"comma at line end gives empty field", "a,\r\nb\r\n", FieldMode::block, {"a", "", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fields(c.text, c.mode), c.expected);
    }
}

TEST(FieldReader, ReadingPastTheEndIsRefusedWithTheFile) {
    FieldReader reader = FieldReader::from_text("only\r\n", "blocks/x.zbk", FieldMode::block);
    reader.next_field("the header");
    try {
        // The argument says what was being looked for, and the refusal must repeat it beside the
        // file's name.
        reader.next_field("task 3");
        FAIL() << "not refused";
    } catch (const Refused &refused) {
        std::string message = refused.what();
        EXPECT_NE(message.find("blocks/x.zbk"), std::string::npos);
        EXPECT_NE(message.find("task 3"), std::string::npos);
    }
}

TEST(FieldReader, LineOfTheLastField) {
    FieldReader reader = FieldReader::from_text("a,b\r\nc\r\n\r\nd\r\n", "t", FieldMode::block);
    int lines[] = {1, 1, 2, 3, 4};
    for (int line : lines) {
        reader.next_field("x");
        EXPECT_EQ(reader.line(), line);
    }
}

TEST(BlockText, EncodingsAreDetected) {
    std::string cyr = cp("Квадратные уравнения|5");
    EXPECT_EQ(block_text(cyr, "a"), cyr);                                  // windows-1251
    EXPECT_EQ(block_text("Квадратные уравнения|5", "a"), cyr);             // UTF-8
    EXPECT_EQ(block_text("\xEF\xBB\xBFКвадратные уравнения|5", "a"), cyr); // UTF-8 with BOM
    EXPECT_EQ(block_text("\xEF\xBB\xBFplain|1", "a"), "plain|1");
    EXPECT_THROW(block_text("Корень √x|1", "a.zbk"), Refused);
}

} // namespace
} // namespace varitask
