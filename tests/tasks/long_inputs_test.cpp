// Block and project files with lines of 100 KB, a teacher's paste gone wrong: each is read to the
// record or project it holds, or refused naming the file. (How long they take is measured in
// bench/bench_long_inputs.)
#include "../long_inputs.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"
#include "tasks/project_file.h"
#include "temp_dir.h"

#include <gmock/gmock.h>

namespace varitask {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

using testing::repeated;

// A short block body with task 1 alone. Tests put a header, and sometimes long lines, in front of
// it.
const std::string record = "1\r\n&ax+b=0\r\n%a=1;as=1;\r\n$kv_urv n 2 n p 3\r\nend\r\n";

FieldReader reader_of(const std::string &text) {
    return FieldReader::from_text(text, "long.zbk", FieldMode::block);
}

TEST(LongInputs, BlockLinesAreReadWhole) {
    std::string topic = repeated(cp("Тема "));
    FieldReader header = reader_of(topic + "|1\r\n" + record);
    BlockHeader h = read_block_header(header);
    EXPECT_EQ(h.topic, topic);
    EXPECT_EQ(h.count, 1);

    std::string question = repeated(cp("Решите уравнение "));
    FieldReader preview =
        reader_of("T|1\r\n1\r\n!" + question + "\r\n&ax+b=0\r\n%a=1;as=1;\r\n$kv_urv n 2 n p 3\r\n");
    TaskRecord r = read_preview_record(preview, 1);
    EXPECT_EQ(r.question, question + "<br>");
    EXPECT_EQ(r.task_template, "ax+b=0");
    EXPECT_EQ(r.type.level, "3");
}

TEST(LongInputs, ARecordIsFoundBehindLongLines) {
    // Each case puts a different kind of filler between the header and record 1. An open quote
    // runs only to the end of its line, so it can't swallow the record.
    struct Case {
        const char *name;
        std::string before;
    } cases[] = {
        {"quoted fields", repeated("\"a\",") + "\r\n"},
        {"a quote left open", "\"" + repeated("a,") + "\r\n"},
        {"many lines", repeated("!text\r\n")},
        {"many commas", repeated(",") + "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldReader builder = reader_of("T|1\r\n" + c.before + record);
        // The builder goes forward from the header, while the preview below is called on an unread
        // file and finds its own way.
        read_block_header(builder);
        EXPECT_EQ(read_builder_record(builder, 1).task_template, "ax+b=0");
        FieldReader preview = reader_of("T|1\r\n" + c.before + record);
        EXPECT_EQ(read_preview_record(preview, 1).task_template, "ax+b=0");
    }
}

TEST(LongInputs, ABlockWithoutItsRecordIsRefusedNamingFileAndTask) {
    FieldReader reader = reader_of("T|2\r\n" + repeated("!text\r\n") + record);
    read_block_header(reader);
    read_builder_record(reader, 1);
    EXPECT_THAT([&] { read_builder_record(reader, 2); }, ::testing::ThrowsMessage<Refused>(::testing::AllOf(
                                                             HasSubstr("long.zbk"), HasSubstr("task 2"))));
}

TEST(LongInputs, AProjectWithLongTextsOpensAsSaved) {
    TempDir dir;
    ProgramState s;
    s.block_count = 1;
    // The path is only stored as text; no file of that name is created or opened.
    s.block_paths[1] = path_text(dir.path() / repeated("a"));
    // The first index is the task's row, counted from 0, and the second is the block, counted from
    // 1: this is task 4 of block 1.
    s.block_selection[3][1] = 1;
    std::string date = repeated("1.");
    std::filesystem::path file = dir.write("long.zpj", project_text(s, date));

    ProgramState opened;
    std::string opened_date = read_project(opened, file);
    EXPECT_EQ(opened.block_count, 1);
    EXPECT_EQ(opened.block_paths[1], s.block_paths[1]);
    EXPECT_EQ(opened.block_selection[3][1], 1);
    EXPECT_EQ(opened_date, date);

    // A selection row of 100 KB digits is a number too large for a flag.
    std::string rows = " 1\r\n" + path_text(dir.path() / "b.zbk") + "\r\n" + repeated("9") + "\r\n";
    // The file holds the block count, one path and a single selection row. It also ends too early,
    // so the message checked below shows that the row itself was refused first.
    std::filesystem::path digits = dir.write("digits.zpj", rows);
    EXPECT_THAT([&] { read_project(opened, digits); },
                ::testing::ThrowsMessage<Refused>(HasSubstr("a number too large for a selection flag")));
}

} // namespace
} // namespace varitask
