#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varitask {

/// A file being written: a temporary file beside its place, renamed there on commit and removed
/// when dropped uncommitted. Writes are buffered; a failed write is kept and reported, naming the
/// file, by the next check (so it can be fed from code that must not throw).
class PendingFile {
public:
    /// Creates the temporary file; refused, naming `target`, when its folder takes no new file
    /// or `target` is a folder.
    explicit PendingFile(std::filesystem::path target);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    /// Appends bytes; returns false (and keeps the failure) when they cannot be written.
    bool write(std::string_view bytes) noexcept;

    /// Refused, naming the file, when a write has failed.
    void check() const;

    /// Flushes and closes the file on disk; refused, naming the file, on a failure.
    void close();

    /// Renames the closed file into place; refused, naming the file, on a failure.
    void commit();

    const std::filesystem::path &target() const { return target_; }

private:
    bool flush() noexcept;

    std::filesystem::path target_;
    std::string temp_;
    int fd_ = -1;
    std::string buffer_;
    int error_ = 0; // errno of the first failed write
    bool committed_ = false;
};

} // namespace varitask
