#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varitask {

/// A windows-1251 path text as a file-system path (names on disk are UTF-8).
std::filesystem::path fs_path(const std::string &cp1251_path);

/// A file-system path as a windows-1251 text; refused when a character has no windows-1251 form.
std::string path_text(const std::filesystem::path &path);

/// The whole file; refused with the path in the message when it is missing or unreadable.
std::string read_file(const std::filesystem::path &path);

/// Writes the file under a temporary name in the same folder, waits until it is on the disk and
/// renames it over the old one, so a failed write leaves the old file whole (see PendingFile).
/// Refused with the path in the message.
void write_file_atomically(const std::filesystem::path &path, std::string_view content);

/// The path as UTF-8 text for messages.
std::string shown(const std::filesystem::path &path);

} // namespace varitask
