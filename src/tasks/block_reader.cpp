#include "tasks/block_reader.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/refused.h"

namespace varitask {
namespace {

std::string task_name(int n) {
    return "task " + std::to_string(n);
}

std::string from_second(const std::string &field) {
    return field.size() > 1 ? field.substr(1) : "";
}

/// Column c (1-based) of the line, or `fallback` when the line is shorter.
std::string column(const std::string &line, std::size_t c, const char *fallback) {
    return line.size() >= c ? line.substr(c - 1, 1) : fallback;
}

std::string quoted_utf8(const std::string &text) {
    return "\"" + to_utf8(text) + "\"";
}

/// Question, option and other lines up to the expression line; returns the expression line.
std::string read_up_to_expression(FieldReader &reader, TaskRecord &record, RecordReader who) {
    const std::string what = "the expression line of " + task_name(record.number);
    for (;;) {
        std::string field = reader.next_field(what);
        // An "end" met inside a record would otherwise end the application.
        if (field.compare(0, 3, "end") == 0)
            throw Refused(reader.name() + ", " + task_name(record.number) + ": \"end\" at line " +
                          std::to_string(reader.line()) +
                          " comes before the task's expression line (the line beginning with \"&\")");
        char first = field.empty() ? '\0' : field[0];
        if (first == '!') {
            record.question += from_second(field) + "<br>";
        } else if (first == '#') {
            if (who == RecordReader::preview)
                continue;
            if (record.options.size() == max_option_lines)
                throw Refused(reader.name() + ", " + task_name(record.number) + ": line " +
                              std::to_string(reader.line()) +
                              " is an eleventh option line; a task takes at most " +
                              std::to_string(max_option_lines));
            record.options.push_back(from_second(field));
        } else if (first == '&' || who == RecordReader::builder) {
            return field;
        }
    }
}

TaskRecord read_record(FieldReader &reader, int n, RecordReader who) {
    TaskRecord record;
    record.number = n;
    // Must come first: it consumes the number line, so the next field read already belongs to task
    // n.
    locate_record(reader, n);
    record.task_template = from_second(read_up_to_expression(reader, record, who));
    record.param_line = from_second(reader.next_field("the parameter line of " + task_name(n)));
    record.type = read_type_line(reader.next_field("the type line of " + task_name(n)), who);
    if (who == RecordReader::builder)
        record.restriction = from_second(reader.next_field("the restriction line of " + task_name(n)));
    return record;
}

} // namespace

BlockHeader read_block_header(const std::filesystem::path &path) {
    FieldReader reader(path, FieldMode::block);
    return read_block_header(reader);
}

BlockHeader read_block_header(FieldReader &reader) {
    std::string field = reader.next_field("its header line");
    std::size_t bar = field.find('|');
    if (bar == std::string::npos)
        throw Refused(reader.name() + ": the header line " + quoted_utf8(field) +
                      " has no \"|\" between the topic and the task count");
    BlockHeader header;
    header.topic = field.substr(0, bar);
    header.count = text_to_number(std::string_view(field).substr(bar + 1));
    if (!(header.count >= 1 && header.count <= 15) || header.count != static_cast<int>(header.count))
        throw Refused(reader.name() + ": the header line " + quoted_utf8(field) + " gives the task count " +
                      quoted_utf8(field.substr(bar + 1)) + "; a block holds 1 to 15 tasks");
    return header;
}

TypeLine read_type_line(const std::string &line, RecordReader reader) {
    TypeLine type;
    // Positions are fixed, not split at blanks: "$kv_urv n 2 n p 3" gives keyword "kv_urv",
    // shuffle "n", precision "2", display "n", answer "p" and level "3".
    type.keyword = line.size() > 1 ? line.substr(1, 6) : "";
    if (reader == RecordReader::builder) {
        type.shuffle = column(line, 9, "");
        type.precision = column(line, 11, "");
    }
    type.display = column(line, 13, "n");
    type.answer = column(line, 15, "n");
    if (reader == RecordReader::preview)
        type.level = column(line, 17, "n");
    return type;
}

void locate_record(FieldReader &reader, int n) {
    const std::string what = "task " + std::to_string(n) + " (no line begins with its number)";
    for (;;) {
        std::string field = reader.next_field(what);
        // Both leading characters count, so a "12" line is not taken for task 1. The loop has no
        // end test of its own: next_field throws at the end of the file.
        if (text_to_number(std::string_view(field).substr(0, 2)) == n)
            return;
    }
}

TaskRecord read_preview_record(FieldReader &reader, int n) {
    return read_record(reader, n, RecordReader::preview);
}

TaskRecord read_builder_record(FieldReader &reader, int n) {
    return read_record(reader, n, RecordReader::builder);
}

} // namespace varitask
