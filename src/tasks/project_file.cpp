#include "tasks/project_file.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/refused.h"
#include "tasks/field_reader.h"

#include <cmath>
#include <limits>

namespace varitask {
namespace {

const char *const line_end = "\r\n";

/// A text field as written: in double quotes when the reader would otherwise cut or trim it.
std::string field_text(const std::string &text, const std::string &what) {
    if (text.find_first_of("\r\n") != std::string::npos)
        throw Refused(what + " " + to_utf8(text) + " holds a line break, which a project file cannot keep");
    bool needs_quotes = text.find(',') != std::string::npos ||
                        (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '"'));
    if (!needs_quotes)
        return text;
    if (text.find('"') != std::string::npos)
        throw Refused(what + " " + to_utf8(text) +
                      " holds a double quote together with a comma or a leading blank, which a project file "
                      "cannot keep");
    return "\"" + text + "\"";
}

/// A selection flag as a number printed to a text file: " 1 ", " 0 ".
std::string flag_text(float value) {
    return num_to_text(value) + " ";
}

} // namespace

std::string project_text(const ProgramState &s, const std::string &date) {
    std::string out = num_to_text(s.block_count) + line_end;
    int count = static_cast<int>(s.block_count);
    for (int i = 1; i <= count; ++i) {
        out += field_text(s.block_paths[i], "the block path") + line_end;
        for (int r = 0; r <= 15; ++r)
            out += flag_text(s.block_selection[r][i]) + line_end;
    }
    out += field_text(date, "the date text") + line_end;
    out += std::string("end") + line_end;
    return out;
}

std::string read_project(ProgramState &s, const std::filesystem::path &project) {
    std::filesystem::path file = std::filesystem::absolute(project);
    FieldReader reader(file, FieldMode::project);
    const std::string count_field = reader.next_field("its block count");
    double count = text_to_number(count_field);
    if (!(count >= 0 && count <= ProgramState::max_blocks) || count != static_cast<int>(count)) {
        // The count as the file has it: " -1" is a count below 0, not one of 1.
        std::string shown_count = to_utf8(count_field);
        shown_count.erase(0, shown_count.find_first_not_of(' '));
        shown_count.erase(shown_count.find_last_not_of(' ') + 1);
        throw Refused(reader.name() + ": the project has \"" + printable(shown_count.substr(0, 40)) +
                      "\" blocks; a project holds 0 to 10");
    }

    ProgramState opened = s;
    opened.block_count = static_cast<float>(count);
    for (int i = 1; i <= static_cast<int>(count); ++i) {
        std::string block = "block " + std::to_string(i);
        std::string path = reader.next_field("the path of " + block);
        std::filesystem::path p = fs_path(path);
        if (!path.empty() && p.is_relative())
            path = path_text((file.parent_path() / p).lexically_normal());
        opened.block_paths[i] = path;
        for (int r = 0; r <= 15; ++r) {
            std::string row = "selection row " + std::to_string(r) + " of " + block;
            std::string field = reader.next_field(row);
            double flag = text_to_number(field);
            // A flag is a single-precision number; "1E99" would become infinite and be saved as
            // a text that does not read back.
            if (!(std::fabs(flag) <= std::numeric_limits<float>::max()))
                throw Refused(reader.name() + ", line " + std::to_string(reader.line()) + ": " + row +
                              " is \"" + to_utf8(field) +
                              "\", a number too large for a selection flag (0 or 1)");
            opened.block_selection[r][i] = static_cast<float>(flag);
        }
    }
    std::string date = reader.next_field("the date line");
    s = std::move(opened);
    return date;
}

} // namespace varitask
