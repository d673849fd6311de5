#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace varitask {

// Every file the program writes goes in place whole or not at all: it is written under a temporary
// name beside its place (".NAME.XXXXXX") and renamed there when complete; dropped unfinished, the
// temporary file is removed and the old file stays as it was.

/// A folder of its own for temporary files (".pictures.Ab12Cd" in the folder they go to), so that
/// making them does not wait for that folder while files are renamed into it. Held locked
/// (flock) while it stands, so that another run removes it only when it is stale
/// (remove_stale_temporary_folders); removed when the last file made in it lets go of it.
class TemporaryFolder {
public:
    /// Refused, naming the folder, when it cannot be made.
    explicit TemporaryFolder(const std::filesystem::path &in);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
    int lock_ = -1;
};

/// A file being written: a temporary file beside its place, renamed there on commit and removed
/// when dropped uncommitted. Writes are buffered; a failed write is kept and reported, naming the
/// file, by the next check (so it can be fed from code that must not throw).
class PendingFile {
public:
    /// Creates the temporary file; refused, naming `target`, when its folder takes no new file
    /// or `target` is a folder. `durable`: close() waits until the bytes are on the disk (a file
    /// the teacher made, which cannot be made again); a generated file is not waited for.
    explicit PendingFile(std::filesystem::path target, bool durable = true);
    /// The temporary file in `folder`, which is in the folder of `target`, and held until the file
    /// is gone.
    PendingFile(std::filesystem::path target, bool durable, std::shared_ptr<TemporaryFolder> folder);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    /// Appends bytes; returns false (and keeps the failure) when they cannot be written.
    bool write(std::string_view bytes) noexcept;

    /// Refused, naming the file, when a write has failed.
    void check() const;

    /// Flushes and closes the file on disk; refused, naming the file, on a failure.
    void close();

    /// Flushes the file and sets the disk writing its bytes without waiting for it, so that the
    /// rename that puts it in place over an older file finds them on their way already; refused,
    /// naming the file, on a failure.
    void start_writing_out();

    /// Renames the closed file into place under `target` instead, a name in the same folder (a
    /// file written ahead before its final name was known); refused, naming the file, on a failure.
    void commit_as(std::filesystem::path target);

    /// Renames the closed file into place; refused, naming the file, on a failure.
    void commit();

    const std::filesystem::path &target() const { return target_; }

private:
    bool flush() noexcept;

    std::filesystem::path target_;
    std::string temp_;
    std::shared_ptr<TemporaryFolder> folder_; // where temp_ is, when not beside the target
    int fd_ = -1;
    int lock_ = -1; // holds the temporary file's lock from creation to rename
    std::string buffer_;
    int error_ = 0; // errno of the first failed write
    bool durable_ = true;
    bool committed_ = false;
};

/// Gives a file made private (by mkstemp) the permissions of a new file under the umask.
void give_new_file_mode(int fd);

/// Whole files that go in place together: each is written under its temporary name when added,
/// and all are renamed into place by commit(), in the order added. Dropped uncommitted, the
/// temporary files are removed.
class PendingFiles {
public:
    /// Writes the file under its temporary name; refused, naming it, when it cannot be written.
    void add(const std::filesystem::path &path, std::string_view content);

    /// A file written ahead (closed), renamed into place as `path` with the others; `path` is in
    /// the folder the file was made in.
    void add_written(std::shared_ptr<PendingFile> file, const std::filesystem::path &path);

    /// Every file in place, in the order added; refused, naming the file, when a rename fails.
    std::vector<std::filesystem::path> commit();

private:
    std::vector<std::pair<std::shared_ptr<PendingFile>, std::filesystem::path>> files_; // and its place
};

/// Groups of files put in place on a thread of their own, one group after another in the order
/// they are handed on: a group writes its files under temporary names and renames them into place
/// (PendingFiles), so that the renames, and what the file system does in them, leave the thread
/// that hands them on. A group that fails stops the lane: it and every group after it are dropped
/// (their temporary files removed) and the failure refuses the next hand() or settle(). At most
/// `most_waiting` groups wait; hand() waits for room. Dropped, the lane first puts in place what
/// was handed to it. Until own_thread() is called, hand() puts each group in place itself, in the
/// caller's thread.
class FilesInOrder {
public:
    /// Writes and renames a group's files on the lane's thread; returns them in place, in order.
    using Group = std::function<std::vector<std::filesystem::path>()>;

    explicit FilesInOrder(std::size_t most_waiting = 4) : most_waiting_(most_waiting) {}
    /// The groups handed on from now are put in place on the lane's own thread.
    void own_thread() { own_thread_ = true; }
    ~FilesInOrder();
    FilesInOrder(const FilesInOrder &) = delete;
    FilesInOrder &operator=(const FilesInOrder &) = delete;

    /// Hands a group on; refused with the failure of a group handed before (nothing is put in
    /// place after it).
    void hand(Group group);

    /// Groups handed on whose files are not in place (yet, or ever after a failure).
    std::size_t behind() const;

    /// Waits until every group handed on is in place; refused with the failure of the first that
    /// could not be.
    void settle();

    /// Every file put in place since the last take, in order.
    std::vector<std::filesystem::path> take_placed();

private:
    void run();

    std::size_t most_waiting_;
    bool own_thread_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Group> waiting_;
    bool running_ = false;  // a group is being put in place
    bool stopping_ = false; // the lane is dropped
    std::string failure_;   // why a group could not be put in place
    std::size_t lost_ = 0;  // the failed group and those dropped after it
    std::vector<std::filesystem::path> placed_;
    std::thread thread_; // started with the first group
};

/// The name of the file a temporary name of this program stands for: ".kro3.html.Ab12Cd" gives
/// "kro3.html"; empty for any other name.
std::string temporary_target(std::string_view file_name);

/// Removes, in `folder`, the temporary files that a killed run left behind for the files `ours`
/// names (by file name, as temporary_target gives it); nothing else is touched. A temporary file
/// a running press still holds (its lock, taken while it is written) is left alone, and its
/// target is put in `busy`. Returns how many were removed.
int remove_stale_temporaries(const std::filesystem::path &folder,
                             const std::function<bool(const std::string &target)> &ours,
                             std::vector<std::string> *busy = nullptr);

/// Removes, in `folder`, the temporary folders (TemporaryFolder) that a killed run left, with what
/// they hold; one a running press holds is left alone. Returns how many files were in them.
int remove_stale_temporary_folders(const std::filesystem::path &folder);

/// The same for the one file `file` (named `what` in the refusal, "--pdf" or "the file"): refused
/// when a running press or grading run holds a temporary of it, as it writes that file now.
int remove_stale_temporaries_of(const std::filesystem::path &file, const std::string &what);

} // namespace varitask
