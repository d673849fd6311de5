#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace varitask {

/// A class list "number;name" per line (UTF-8, a header line allowed); refused, naming the file
/// and line, on a line that has no number.
std::map<int, std::string> read_class_list(const std::filesystem::path &file);

} // namespace varitask
