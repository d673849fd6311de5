/*
 * Gathers output in a hidden temporary file beside the target and renames it over the target on
 * commit, so readers meet either the old file or the whole new one. write() fills a 64 KiB buffer
 * and remembers the first error instead of throwing; check(), close() and commit() turn that error
 * into a Refused. An object destroyed uncommitted removes its temporary file.
 */
#include "exports/pending_file.h"

#include "core/files.h"
#include "core/refused.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace varitask {
namespace {

constexpr std::size_t buffer_size = 1 << 16;

[[noreturn]] void refuse(const std::filesystem::path &target, int error) {
    throw Refused("the file " + shown(target) + " cannot be written: " + std::strerror(error));
}

} // namespace

PendingFile::PendingFile(std::filesystem::path target) : target_(std::move(target)) {
    std::error_code ec;
    if (std::filesystem::is_directory(target_, ec))
        throw Refused(shown(target_) + " is a folder, not a file");
    std::filesystem::path folder = target_.parent_path();
    // A bare name such as out.pdf has an empty parent. The temporary file must share the target's
    // folder, since rename() does not cross file systems.
    if (folder.empty())
        folder = ".";
    temp_ = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X's inside temp_ itself, so temp_ then holds the real name for the
    // rename or removal.
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0)
        refuse(target_, errno);
    // mkstemp makes the file private; give it the usual permissions of a new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    buffer_.reserve(buffer_size);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        std::remove(temp_.c_str());
}

bool PendingFile::write(std::string_view bytes) noexcept {
    if (error_ != 0 || fd_ < 0)
        return false;
    if (buffer_.size() + bytes.size() > buffer_size && !flush())
        return false;
    // The buffer is empty here: had it held anything, the sum above would have passed the limit
    // and flushed it. So assign() loses no bytes.
    if (bytes.size() >= buffer_size) {
        buffer_.assign(bytes);
        return flush();
    }
    buffer_.append(bytes);
    return true;
}

bool PendingFile::flush() noexcept {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
        // The system may take fewer bytes than offered; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return true;
}

void PendingFile::check() const {
    if (error_ != 0)
        refuse(target_, error_);
}

void PendingFile::close() {
    check();
    if (fd_ < 0)
        return;
    bool ok = flush();
    // A file that did not reach the disk whole must not replace the old one.
    if (ok && ::fsync(fd_) != 0) {
        error_ = errno;
        ok = false;
    }
    if (::close(fd_) != 0 && ok) {
        error_ = errno;
        ok = false;
    }
    // Cleared before check() can throw, so that the destructor does not close the descriptor
    // again.
    fd_ = -1;
    check();
}

void PendingFile::commit() {
    close();
    if (committed_)
        return;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0)
        refuse(target_, errno);
    committed_ = true;
}

} // namespace varitask
