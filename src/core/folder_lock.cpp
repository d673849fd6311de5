#include "core/folder_lock.h"

#include "core/files.h"
#include "core/refused.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace varitask {

FolderLock::FolderLock(const std::filesystem::path &folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        throw Refused("the working folder " + shown(folder) + " cannot be written: " + std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK)
            throw Refused("the working folder " + shown(folder) + " is in use by another press");
        throw Refused("the working folder " + shown(folder) +
                      " cannot be locked for the press: " + std::strerror(error));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // closing the file releases the lock
}

} // namespace varitask
