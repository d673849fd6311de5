#include "core/files.h"

#include "core/cp1251.h"
#include "core/pending_file.h"
#include "core/refused.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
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

namespace {

std::string size_text(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

/// The 1-based number and the length of the first line longer than `cap`, if any.
std::optional<std::pair<std::size_t, std::size_t>> long_line(std::string_view text, std::size_t cap) {
    std::size_t number = 1, start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        bool end = i == text.size() || text[i] == '\n' || text[i] == '\r';
        if (!end)
            continue;
        if (i - start > cap)
            return std::make_pair(number, i - start);
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        ++number;
        start = i + 1;
    }
    return std::nullopt;
}

} // namespace

std::string printable(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) { // U+0080..U+009F
            escape(c);
            escape(next);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string read_file(const std::filesystem::path &path, const ReadCaps &caps) {
    if (path.empty())
        throw Refused("no file was chosen");
    const std::string name = std::string(caps.kind) + " " + shown(path);
    // Opened without waiting (a FIFO with no writer would hang an open), then held to a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT)
            throw Refused(name + " does not exist");
        throw Refused(name + " cannot be read: " + std::strerror(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Refused(S_ISDIR(st.st_mode) ? shown(path) + " is a folder, not a file"
                                          : name + " is not a regular file (a device, a pipe or a socket)");
    }
    auto too_big = [&] {
        ::close(fd);
        throw Refused(name + " is larger than " + size_text(caps.bytes) +
                      ", the most the program reads of it");
    };
    if (static_cast<unsigned long long>(st.st_size) > caps.bytes)
        too_big();
    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            throw Refused(name + " cannot be read: " + std::strerror(error));
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > caps.bytes) // a file that grows while it is read
            too_big();
    }
    ::close(fd);
    if (std::size_t nul = content.find('\0'); caps.text && nul != std::string::npos) {
        std::size_t line = 1;
        for (std::size_t i = 0; i < nul; ++i)
            if (content[i] == '\n' || (content[i] == '\r' && (i + 1 >= nul || content[i + 1] != '\n')))
                ++line;
        throw Refused(name + ", line " + std::to_string(line) + ", holds a NUL byte: it is no text file");
    }
    if (caps.line > 0)
        if (auto line = long_line(content, caps.line))
            throw Refused(name + ", line " + std::to_string(line->first) + ", is " +
                          std::to_string(line->second) + " bytes long; a line is at most " +
                          size_text(caps.line));
    return content;
}

bool FileIdentity::operator==(const FileIdentity &other) const {
    if (exists && other.exists)
        return device == other.device && inode == other.inode;
    return !exists && !other.exists && canonical == other.canonical;
}

FileIdentity file_identity(const std::filesystem::path &path) {
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = static_cast<unsigned long long>(st.st_dev);
        id.inode = static_cast<unsigned long long>(st.st_ino);
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    id.canonical = ec ? path : std::filesystem::weakly_canonical(absolute, ec);
    if (ec)
        id.canonical = absolute.lexically_normal();
    return id;
}

void refuse_clashing_files(const std::vector<NamedFile> &inputs, const std::vector<NamedFile> &outputs) {
    std::vector<FileIdentity> out;
    for (const NamedFile &o : outputs)
        out.push_back(file_identity(o.path));
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const NamedFile &in : inputs)
            if (file_identity(in.path) == out[i])
                throw Refused(outputs[i].option + " " + shown(outputs[i].path) + " is " + in.option + " " +
                              shown(in.path) + ": an output never replaces what the command reads");
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (out[i] == out[j])
                throw Refused(outputs[i].option + " and " + outputs[j].option + " name the same file " +
                              shown(outputs[j].path));
    }
}

void write_file_atomically(const std::filesystem::path &path, std::string_view content) {
    PendingFile file(path);
    // The result can be ignored: a failure is kept in the file and thrown by commit, and the
    // destructor then removes the temporary.
    file.write(content);
    file.commit();
}

} // namespace varitask
