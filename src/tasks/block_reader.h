#pragma once

#include "tasks/field_reader.h"

#include <string>
#include <vector>

namespace varitask {

struct BlockHeader {
    std::string topic; ///< text before the first "|"
    double count = 0;  ///< number of task records, 1..15
};

/// Reads the header of a block: refused when it has no "|" or its count is not 1..15.
BlockHeader read_block_header(const std::filesystem::path &path);
BlockHeader read_block_header(FieldReader &reader);

/// Which of the two record readers reads a type line or a record.
enum class RecordReader { preview, builder };

/// The columns of a type line (1-based positions 2-7, 9, 11, 13, 15, 17). A reader leaves the
/// columns it does not read empty.
struct TypeLine {
    std::string keyword;   ///< columns 2-7, or the shorter text
    std::string shuffle;   ///< column 9, builder only; "s" shuffles the terms
    std::string precision; ///< column 11, builder only; empty acts as the digit 0
    std::string display;   ///< column 13, "n" when the line is shorter
    std::string answer;    ///< column 15, "n" when the line is shorter
    std::string level;     ///< column 17, preview only, "n" when the line is shorter
};

TypeLine read_type_line(const std::string &line, RecordReader reader);

/// One task record as a reader sees it.
struct TaskRecord {
    int number = 0;
    std::string question;             ///< every question line's text followed by "<br>"
    std::vector<std::string> options; ///< option lines without "#" (builder only, at most 10)
    std::string task_template;        ///< expression line from its second character
    std::string param_line;           ///< parameter line from its second character
    TypeLine type;
    std::string restriction; ///< restriction line from its second character (builder)
};

inline constexpr int max_option_lines = 10;

/// Reads fields forward until the first whose first two characters have the value n; refused
/// when the file ends first.
void locate_record(FieldReader &reader, int n);

/// Locates task n from the reader's position and reads its record as the preview does: options
/// and other lines before "&" skipped, no restriction line.
TaskRecord read_preview_record(FieldReader &reader, int n);

/// Locates task n forward from the reader's position and reads it as the variant builder does:
/// options collected, the first other line is the expression line, restriction line read.
TaskRecord read_builder_record(FieldReader &reader, int n);

} // namespace varitask
