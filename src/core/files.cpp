/*
 * Reads and writes whole files and converts paths between their file-system form and windows-1251
 * text. Reading checks for the usual mistakes first, so that they get messages of their own, and
 * writing is handed to PendingFile. Failures surface as Refused.
 */
#include "core/files.h"

#include "core/cp1251.h"
#include "core/pending_file.h"
#include "core/refused.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace varitask {

std::filesystem::path fs_path(const std::string &cp1251_path) {
    return std::filesystem::path(to_utf8(cp1251_path));
}

std::string path_text(const std::filesystem::path &path) {
    return to_cp1251(path.string(), "the path " + path.string());
}

std::string shown(const std::filesystem::path &path) {
    return path.string();
}

std::string read_file(const std::filesystem::path &path) {
    std::error_code ec;
    if (path.empty())
        throw Refused("no file was chosen");
    if (!std::filesystem::exists(path, ec))
        throw Refused("the file " + shown(path) + " does not exist");
    if (std::filesystem::is_directory(path, ec))
        throw Refused(shown(path) + " is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Refused("the file " + shown(path) + " cannot be read: " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        throw Refused("the file " + shown(path) + " cannot be read");
    return content.str();
}

void write_file_atomically(const std::filesystem::path &path, std::string_view content) {
    PendingFile file(path);
    // The result can be ignored: a failure is kept in the file and thrown by commit, and the
    // destructor then removes the temporary.
    file.write(content);
    file.commit();
}

} // namespace varitask
