#pragma once

#include <filesystem>

namespace varitask {

/// One press at a time in a working folder: an advisory lock (flock) on the folder itself, held
/// while the lock lives, so two presses (the window's and the command line's, or two of either)
/// never interleave numbers or pictures. No file is made for it, and the lock goes with the
/// process: a killed press leaves nothing that blocks the next one.
class FolderLock {
public:
    /// Takes the lock; refused, naming the folder, when another press holds it or the folder
    /// cannot be opened.
    explicit FolderLock(const std::filesystem::path &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

} // namespace varitask
