#include "tasks/field_reader.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/number.h"
#include "core/refused.h"

namespace varitask {
namespace {

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

std::string block_text(std::string bytes, std::string_view name) {
    // A byte order mark settles the encoding without a guess; its three bytes are cut off so that
    // they do not stick to the first field.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return to_cp1251(std::string_view(bytes).substr(3), name);
    if (looks_like_utf8(bytes))
        return to_cp1251(bytes, name);
    return bytes;
}

FieldReader::FieldReader(std::string text, std::string name, FieldMode mode)
    : text_(std::move(text)), name_(std::move(name)), mode_(mode) {}

FieldReader::FieldReader(const std::filesystem::path &path, FieldMode mode)
    : FieldReader(read_file(path, mode == FieldMode::block ? block_caps : project_caps), shown(path), mode) {
    if (mode_ == FieldMode::block)
        text_ = block_text(std::move(text_), name_);
}

FieldReader FieldReader::from_text(std::string text, std::string name, FieldMode mode) {
    return FieldReader(std::move(text), std::move(name), mode);
}

void FieldReader::skip_line_end() {
    // CR LF, a lone LF and a lone CR all end a line.
    if (pos_ < text_.size() && text_[pos_] == '\r')
        ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n')
        ++pos_;
    ++line_;
}

std::string FieldReader::next_field(std::string_view what) {
    if (at_end())
        throw Refused(name_ + ": the file ends (after line " + std::to_string(line_ - 1) + ") before " +
                      std::string(what));
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
        ++pos_;
    field_line_ = line_;
    std::string field;
    bool quoted = pos_ < text_.size() && text_[pos_] == '"';
    if (quoted) {
        // Up to the closing quote; a quote left open ends with its line.
        std::size_t start = pos_ + 1;
        std::size_t close = text_.find_first_of("\"\r\n", start);
        if (close == std::string::npos)
            close = text_.size();
        field = text_.substr(start, close - start);
        pos_ = close < text_.size() && text_[close] == '"' ? close + 1 : close;
        while (pos_ < text_.size() && text_[pos_] != ',' && !is_line_end(text_[pos_]))
            ++pos_;
    } else {
        std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && !is_line_end(text_[pos_]))
            ++pos_;
        field = text_.substr(start, pos_ - start);
    }
    if (pos_ < text_.size()) {
        if (text_[pos_] == ',')
            ++pos_;
        else
            skip_line_end();
    }
    if (!quoted && mode_ == FieldMode::block && is_number_text(field))
        return number_field_form(field);
    return field;
}

} // namespace varitask
