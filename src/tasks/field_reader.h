#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varitask {

/// How fields are returned: block files give a field that is a number in its number form
/// ("01" -> "1"); project files take every field as plain text.
enum class FieldMode { block, project };

/// Reads a task block or project file field by field. The whole file is read on opening and
/// held as windows-1251: block files may also be UTF-8 (with or without BOM), detected and
/// converted here.
class FieldReader {
public:
    /// Opens the file; refused when it is missing, unreadable or not convertible.
    FieldReader(const std::filesystem::path &path, FieldMode mode);

    /// A reader over a text already in memory (windows-1251); `name` stands for the file.
    static FieldReader from_text(std::string text, std::string name, FieldMode mode);

    /// The next field; refused (naming the file and `what`) when the file has no more fields.
    std::string next_field(std::string_view what);

    bool at_end() const { return pos_ >= text_.size(); }

    /// Line of the field read last (1-based).
    int line() const { return field_line_; }

    /// The file as messages name it (UTF-8).
    const std::string &name() const { return name_; }

private:
    FieldReader(std::string text, std::string name, FieldMode mode);
    void skip_line_end();

    std::string text_;
    std::string name_;
    FieldMode mode_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int field_line_ = 0;
};

/// A block file's bytes as windows-1251 text: UTF-8 (BOM or not) is converted, anything else
/// is taken as windows-1251.
std::string block_text(std::string bytes, std::string_view name);

} // namespace varitask
