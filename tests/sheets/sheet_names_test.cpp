// The sheet's names as they are stored: box names, the QR payload and the kept layout read back.
#include "core/refused.h"
#include "sheets/box_name.h"
#include "sheets/sheet_code.h"
#include "sheets/sheet_json.h"
#include "sheets/sheet_rows.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(BoxName, EveryKindReadsBackAsWritten) {
    struct Case {
        BoxName box;
        std::string text;
    };
    const Case cases[] = {
        {BoxName::option_box('A'), "A"},       {BoxName::option_box('J'), "J"},
        {BoxName::ordered_box(1, 'C'), "1:C"}, {BoxName::ordered_box(2, 'A'), "2:A"},
        {BoxName::verdict_box(true), "верно"}, {BoxName::verdict_box(false), "неверно"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.box.text(), c.text);
        std::optional<BoxName> back = BoxName::of_task(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->text(), c.text);
        EXPECT_EQ(back->kind, c.box.kind) << c.text;
    }
    EXPECT_EQ(BoxName::pupil_box(2, 7).text(), "2:7");
    ASSERT_TRUE(BoxName::of_pupil("1:0"));
    EXPECT_EQ(BoxName::of_pupil("1:0")->digit, 0);
}

TEST(BoxName, OtherTextIsNoBoxName) {
    for (const char *text : {"", "a", "AB", "1:", ":A", "1:a", "0:A", "верн", "1:0"})
        EXPECT_FALSE(BoxName::of_task(text)) << text;
    for (const char *text : {"", "1:A", "10", "1:", "0:5"})
        EXPECT_FALSE(BoxName::of_pupil(text)) << text;
    EXPECT_TRUE(is_verdict_box("неверно"));
    EXPECT_FALSE(is_verdict_box("A"));
    EXPECT_TRUE(is_ordered_box("2:B"));
    EXPECT_FALSE(is_ordered_box("B"));
}

TEST(SheetCode, PayloadReadsBackAndOtherCodesDoNot) {
    std::optional<SheetCode> code = parse_sheet_payload(sheet_payload("K7M2PQ9X", 12, 1));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->series, "K7M2PQ9X");
    EXPECT_EQ(code->variant, 12);
    EXPECT_EQ(code->page, 1);
    for (const char *text :
         {"", "VT:", "VT:S:1", "VT::1:1", "XX:S:1:1", "VT:S:a:1", "VT:S:1:", "VT:S:1234567:1", "VT:S:-1:1"})
        EXPECT_FALSE(parse_sheet_payload(text)) << text;
}

TEST(SheetJson, KeptLayoutReadsBackWhole) {
    SheetLayout s;
    s.variant = 3;
    s.corner_marks = {RectPt{1, 2, 3, 4}, RectPt{5, 6, 7, 8}, RectPt{9, 10, 11, 12}, RectPt{13, 14, 15, 16}};
    s.corner_hole_pt = 2.5;
    s.qr = {20, 21, 22, 23};
    s.qr_payload = sheet_payload("S", 3, 1);
    s.boxes = {{1, "A", {1, 1, 2, 2}}, {2, "1:B", {3, 3, 4, 4}}, {4, "верно", {5, 5, 6, 6}}};
    s.pupil_boxes = {{1, 0, {7, 7, 8, 8}}};
    s.write_in = {{4, {9, 9, 10, 10}}};
    s.key = {{1, {"A"}}, {2, {"1:B", "2:A"}}, {4, {"верно"}}};
    SheetLayout back = sheet_from_json(sheet_json(s));
    EXPECT_EQ(sheet_json(back), sheet_json(s));
    EXPECT_EQ(back.boxes[1].option, "1:B");
    EXPECT_EQ(back.key.at(2).size(), 2U);
}

TEST(SheetJson, DamagedLayoutSaysWhat) {
    struct Case {
        const char *json;
        const char *says;
    };
    const Case cases[] = {
        {"not json", "cannot be read ("},
        {R"({"variant":1,"page":1,"corner_marks_pt":[]})", "has no four corner marks"},
        {R"({"variant":1})", "cannot be read ("},
    };
    for (const Case &c : cases) {
        try {
            sheet_from_json(c.json);
            ADD_FAILURE() << c.json;
        } catch (const SheetJsonError &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(SheetRows, RowCodesKeepRowsApart) {
    // A task's plain boxes share a row; each position of an ordered key is a row of its own; the
    // pupil's columns never meet a task's rows.
    EXPECT_EQ(box_row_code({5, "A", {}}), box_row_code({5, "D", {}}));
    EXPECT_EQ(box_row_code({5, "верно", {}}), box_row_code({5, "неверно", {}}));
    EXPECT_NE(box_row_code({5, "1:A", {}}), box_row_code({5, "2:A", {}}));
    EXPECT_NE(box_row_code({5, "1:A", {}}), box_row_code({5, "A", {}}));
    EXPECT_NE(box_row_code({5, "2:A", {}}), box_row_code({6, "A", {}}));
    EXPECT_NE(pupil_row_code({1, 3, {}}), pupil_row_code({2, 3, {}}));
    EXPECT_NE(pupil_row_code({1, 3, {}}), box_row_code({999, "1:A", {}}));
}

// The second code names the variant and page of its own series only, and no bit read wrong
// names another sheet.
TEST(SecondCode, ReadsBackAndRefusesAnyBitReadWrong) {
    for (const auto &[variant, page] :
         std::vector<std::pair<int, int>>{{1, 1}, {7, 1}, {512, 2}, {1023, 4}}) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        const std::vector<bool> bits = code_bits("G2RXHXQA", variant, page);
        ASSERT_EQ(bits.size(), code_bit_count);
        std::optional<CodeBitsRead> read = read_code_bits(bits, "G2RXHXQA");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->variant, variant);
        EXPECT_EQ(read->page, page);
        EXPECT_FALSE(read_code_bits(bits, "G2RXHXQB")) << "another series";
        for (std::size_t i = 0; i < bits.size(); ++i) {
            std::vector<bool> wrong = bits;
            wrong[i] = !wrong[i];
            EXPECT_FALSE(read_code_bits(wrong, "G2RXHXQA")) << "bit " << i << " read wrong";
        }
    }
    EXPECT_THROW(code_bits("G2RXHXQA", 1024, 1), Refused);
}

} // namespace
} // namespace varitask
