#include "core/files.h"

#include "core/cp1251.h"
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

std::string shown(const std::filesystem::path &path) { return path.string(); }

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

namespace {

/// Writes the content to a new temporary file beside `path`; returns its name.
std::filesystem::path write_temporary(const std::filesystem::path &path, std::string_view content, bool flush) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw Refused("the file " + shown(path) + " cannot be written: " + std::strerror(errno));
    std::size_t done = 0;
    bool ok = true;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    int saved_errno = errno;
    // A file that did not reach the disk whole must not replace the old one.
    if (ok && flush && ::fsync(fd) != 0) {
        saved_errno = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        saved_errno = errno;
        ok = false;
    }
    if (!ok) {
        std::remove(pattern.c_str());
        throw Refused("the file " + shown(path) + " cannot be written: " + std::strerror(saved_errno));
    }
    // mkstemp makes the file private; give it the usual permissions of a new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(pattern.c_str(), 0666 & ~mask);
    return pattern;
}

} // namespace

void write_file_atomically(const std::filesystem::path &path, std::string_view content) {
    move_into_place(write_temporary(path, content, true), path);
}

std::filesystem::path write_beside(const std::filesystem::path &path, std::string_view content) {
    return write_temporary(path, content, false);
}

void move_into_place(const std::filesystem::path &temporary, const std::filesystem::path &path) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0)
        return;
    int saved_errno = errno;
    std::remove(temporary.c_str());
    throw Refused("the file " + shown(path) + " cannot be written: " + std::strerror(saved_errno));
}

} // namespace varitask
