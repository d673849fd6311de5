#include "core/cp1251.h"
#include "core/refused.h"
#include "tasks/block_reader.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

const std::filesystem::path fixtures = VARITASK_FIXTURES;

// Returns the refusal's message, or an empty string when f ends normally. A missing refusal thus
// fails the callers' searches, since nothing is found in an empty string. Exceptions of other
// types pass through and fail the test.
std::string refusal_of(const std::function<void()> &f) {
    try {
        f();
    } catch (const Refused &refused) {
        return refused.what();
    }
    return "";
}

// A blank after the count is ignored, a second bar ends the count ("1|2" gives 1), and an empty
// topic is accepted.
TEST(BlockHeader, TopicAndCount) {
    struct Case {
        const char *header;
        const char *topic;
        double count;
    } cases[] = {
        {"Квадратные уравнения|5", "Квадратные уравнения", 5},
        {"Квадратные уравнения|5 ", "Квадратные уравнения", 5},
        {"Тема|15", "Тема", 15},
        {"Тема|1|2", "Тема", 1},
        {"|3", "", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        // The literals here are UTF-8, so cp turns them into windows-1251, the encoding the topic
        // comes back in; to_utf8 reverses it for the comparison.
        FieldReader reader = FieldReader::from_text(cp(c.header) + "\r\n", "h.zbk", FieldMode::block);
        BlockHeader header = read_block_header(reader);
        EXPECT_EQ(to_utf8(header.topic), c.topic);
        EXPECT_EQ(header.count, c.count);
    }
}

TEST(BlockHeader, BadHeadersAreRefusedNamingTheFile) {
    for (const char *header :
         {"Без черты 5", "Тема|0", "Тема|16", "Тема|", "Тема|2.5", "Тема|-1", "Тема, вторая|3"}) {
        SCOPED_TRACE(header);
        FieldReader reader = FieldReader::from_text(cp(header) + "\r\n", "bad.zbk", FieldMode::block);
        std::string message = refusal_of([&] { read_block_header(reader); });
        EXPECT_NE(message.find("bad.zbk"), std::string::npos) << message;
    }
    EXPECT_NE(refusal_of([] { read_block_header(fixtures / "missing.zbk"); }).find("missing.zbk"),
              std::string::npos);
}

TEST(TypeLine, ColumnsAndDefaults) {
    struct Case {
        const char *line;
        RecordReader reader;
        TypeLine expected;
    } cases[] = {
        {"$kv_urv n n o p 3", RecordReader::preview, {"kv_urv", "", "", "o", "p", "3"}},
        {"$kv_urv n n o p 3", RecordReader::builder, {"kv_urv", "n", "n", "o", "p", ""}},
        {"$kv_urv s 2 x v", RecordReader::builder, {"kv_urv", "s", "2", "x", "v", ""}},
        {"$kv_urv n n ", RecordReader::preview, {"kv_urv", "", "", "n", "n", "n"}}, // 12 characters
        {"$kv_urv n n ", RecordReader::builder, {"kv_urv", "n", "n", "n", "n", ""}},
        {"$kv", RecordReader::preview, {"kv", "", "", "n", "n", "n"}},
        {"$kv", RecordReader::builder, {"kv", "", "", "n", "n", ""}},
        {"", RecordReader::preview, {"", "", "", "n", "n", "n"}},
        {"$dr_urv n 1 n b 5 extra", RecordReader::preview, {"dr_urv", "", "", "n", "b", "5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TypeLine t = read_type_line(c.line, c.reader);
        EXPECT_EQ(t.keyword, c.expected.keyword);
        EXPECT_EQ(t.shuffle, c.expected.shuffle);
        EXPECT_EQ(t.precision, c.expected.precision);
        EXPECT_EQ(t.display, c.expected.display);
        EXPECT_EQ(t.answer, c.expected.answer);
        EXPECT_EQ(t.level, c.expected.level);
    }
}

TEST(Records, PreviewAndBuilderReadersDiffer) {
    // The two fixtures must give the same records, whichever encoding is on disk.
    for (const char *file : {"three_tasks.zbk", "three_tasks_utf8.zbk"}) {
        SCOPED_TRACE(file);
        // The preview searches from the start each time.
        FieldReader preview(fixtures / file, FieldMode::block);
        TaskRecord p2 = read_preview_record(preview, 2);
        EXPECT_EQ(to_utf8(p2.question), "Первая строка<br>Вторая строка<br>"); // other lines skipped
        EXPECT_EQ(p2.task_template, "ax+b=0");
        // rfind with position 0 tests only the start of the string, so the rest of the parameter
        // line is left open.
        EXPECT_EQ(p2.param_line.rfind("a=18;as=2;", 0), 0u);
        EXPECT_EQ(p2.type.keyword, "kv_ner");
        EXPECT_EQ(p2.type.display, "n");
        EXPECT_TRUE(p2.options.empty());
        EXPECT_TRUE(p2.restriction.empty());

        FieldReader again(fixtures / file, FieldMode::block);
        TaskRecord p1 = read_preview_record(again, 1);
        EXPECT_EQ(to_utf8(p1.question), "Решите уравнение<br>"); // the option line changes nothing
        EXPECT_EQ(p1.type.level, "3");

        // The builder reads forward; the first line that is neither "!" nor "#" is the expression.
        FieldReader builder(fixtures / file, FieldMode::block);
        TaskRecord b1 = read_builder_record(builder, 1);
        EXPECT_EQ(b1.options, std::vector<std::string>{"A1n"});
        EXPECT_EQ(b1.task_template, "ax^2+bx+c=0");
        EXPECT_EQ(b1.restriction, "d");
        TaskRecord b2 = read_builder_record(builder, 2);
        EXPECT_EQ(to_utf8(b2.question), "Первая строка<br>");
        EXPECT_EQ(to_utf8(b2.task_template), "заметка");
        EXPECT_EQ(to_utf8(b2.param_line), "Вторая строка"); // and so every later line moves up
        // Record 2 was read out of step and left lines unread, yet record 3 comes out right,
        // because the builder skips ahead to its number line.
        TaskRecord b3 = read_builder_record(builder, 3);
        EXPECT_EQ(b3.type.shuffle, "s");
        EXPECT_EQ(b3.type.precision, "2");
        EXPECT_EQ(b3.type.display, "x");
        EXPECT_EQ(b3.type.answer, "v");
        // Forward only: task 1 is behind the reader now.
        EXPECT_NE(refusal_of([&] { read_builder_record(builder, 1); }).find("task 1"), std::string::npos);
    }
}

TEST(Records, NumberLinesLocateByTheirFirstTwoCharacters) {
    // The records stand out of order on purpose. A search for task 1 must pass over "10" and stop
    // at "01", and "7x" still counts as 7.
    std::string block = "T|3\r\n10\r\n&ten=0\r\n%p\r\n$t\r\nnd\r\n01\r\n&one=0\r\n%p\r\n$t\r\nnd\r\n"
                        "7x\r\n&seven=0\r\n%p\r\n$t\r\nnd\r\nend\r\n";
    struct Case {
        int n;
        const char *expression;
    } cases[] = {{1, "one=0"}, {10, "ten=0"}, {7, "seven=0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        // Each case gets a new reader, so no search depends on where the one before it stopped.
        FieldReader reader = FieldReader::from_text(block, "n.zbk", FieldMode::block);
        EXPECT_EQ(read_preview_record(reader, c.n).task_template, c.expression);
    }
}

TEST(Records, FaultsAreRefusedNamingFileAndTask) {
    std::string eleven_options = "T|1\r\n1\r\n";
    for (int i = 0; i < 11; ++i)
        eleven_options += "#opt\r\n";
    eleven_options += "&x=0\r\n%p\r\n$t\r\nnd\r\nend\r\n";
    struct Case {
        const char *name;
        std::string block;
        int task;
        RecordReader reader;
    } cases[] = {
        {"end before the expression (preview)", "T|2\r\n1\r\n!q\r\nend\r\n", 1, RecordReader::preview},
        {"end before the expression (builder)", "T|2\r\n1\r\n!q\r\nend\r\n", 1, RecordReader::builder},
        {"task not in the file", "T|2\r\n1\r\n&x=0\r\n%p\r\n$t\r\nnd\r\nend\r\n", 2, RecordReader::preview},
        {"file ends inside the record", "T|1\r\n1\r\n&x=0\r\n%p\r\n", 1, RecordReader::builder},
        {"eleventh option line", eleven_options, 1, RecordReader::builder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldReader reader = FieldReader::from_text(c.block, "faults.zbk", FieldMode::block);
        std::string message = refusal_of([&] {
            c.reader == RecordReader::preview ? read_preview_record(reader, c.task)
                                              : read_builder_record(reader, c.task);
        });
        EXPECT_NE(message.find("faults.zbk"), std::string::npos) << message;
        EXPECT_NE(message.find("task " + std::to_string(c.task)), std::string::npos) << message;
    }
}

} // namespace
} // namespace varitask
