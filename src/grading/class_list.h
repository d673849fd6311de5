#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace varitask {

/// A pupil of a class list: the name, and the id number a school's systems know the pupil by
/// (empty when the list has none).
struct ClassPupil {
    std::string name, id;
};

/// A class list "number;name" or "number;name;id number" per line (UTF-8, a header line allowed);
/// refused, naming the file and line, on a line that has no number.
std::map<int, ClassPupil> read_class_pupils(const std::filesystem::path &file);

/// The names of a class list: number → name.
std::map<int, std::string> read_class_list(const std::filesystem::path &file);

} // namespace varitask
