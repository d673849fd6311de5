#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varitask {

/// A windows-1251 path text as a file-system path (names on disk are UTF-8).
std::filesystem::path fs_path(const std::string &cp1251_path);

/// A file-system path as a windows-1251 text; refused when a character has no windows-1251 form.
std::string path_text(const std::filesystem::path &path);

/// How much of a kind of input file the program reads: the whole file and its longest line.
/// A file beyond either is refused by name before anything is made of it, so that no input
/// (a device, a runaway line) holds memory without bound.
struct ReadCaps {
    const char *kind = "file";     ///< "the block file", "the project file" ...
    std::size_t bytes = 64u << 20; ///< the whole file
    std::size_t line = 0;          ///< one line (LF, CR LF or CR ended); 0: no cap of its own
    bool text = false;             ///< a text file: a NUL byte in it is refused by its line
};

/// The caps of each kind of input (README, "Faults survived").
inline constexpr ReadCaps block_caps{"the block file", 2u << 20, 64u << 10, true};
inline constexpr ReadCaps project_caps{"the project file", 1u << 20, 0,
                                       true}; // paths and flags: no template line
inline constexpr ReadCaps class_list_caps{"the class list", 1u << 20, 4u << 10, true};

/// The whole file; refused with the path in the message when it is missing or unreadable, not a
/// regular file (a folder, a device, a FIFO), or beyond its caps.
std::string read_file(const std::filesystem::path &path, const ReadCaps &caps = {});

/// A file as told apart from every other: its device and inode where it exists, else its
/// canonical path. Two names of one file (a link, "./a" and "a") are the same file.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    std::filesystem::path canonical;
    bool operator==(const FileIdentity &other) const;
};
FileIdentity file_identity(const std::filesystem::path &path);

/// A file a command reads or writes, with the option that names it ("--csv", "the block").
struct NamedFile {
    std::string option;
    std::filesystem::path path;
};

/// Refused, naming both, when an output is one of the inputs or two outputs are one file; made
/// before anything is written.
void refuse_clashing_files(const std::vector<NamedFile> &inputs, const std::vector<NamedFile> &outputs);

/// Writes the file under a temporary name in the same folder, waits until it is on the disk and
/// renames it over the old one, so a failed write leaves the old file whole (see PendingFile).
/// Refused with the path in the message.
void write_file_atomically(const std::filesystem::path &path, std::string_view content);

/// The path as UTF-8 text for messages.
std::string shown(const std::filesystem::path &path);

/// A text from outside the program (a scan's code, a file's name) as a terminal may show it:
/// every control character (C0, DEL, and C1 in UTF-8) written as \xNN, and a backslash as \\, so
/// that no byte of it moves the cursor, colours the screen or starts a line of its own.
std::string printable(std::string_view text);

} // namespace varitask
