#include "core/pending_file.h"

#include "core/files.h"
#include "core/refused.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace varitask {
namespace {

constexpr std::size_t buffer_size = 1 << 16;

[[noreturn]] void refuse(const std::filesystem::path &target, int error) {
    throw Refused("the file " + shown(target) + " cannot be written: " + std::strerror(error));
}

/// The permissions of a new file under the process's umask. Read once: reading it means setting
/// it, which another thread creating a file at that moment would see.
mode_t new_file_mode() {
    static const mode_t mode = [] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 this gives 0644.
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

/// Closes, on threads of their own, the files that commits renamed over. Held open until then, a
/// replaced file is freed there and not inside the rename: a file system that frees the blocks
/// of a removed file at once (and discards them on the device, waiting for it) spends most of a
/// rename's time so. Several close at once, since each mostly waits for the device: one alone
/// would leave hundreds of files of a press to free when the process ends, one after another,
/// which the process waits for. The object is never destroyed: its threads may still run when the
/// process ends, and what is left open then is closed by the kernel.
class ReplacedFiles {
public:
    static ReplacedFiles &instance() {
        static ReplacedFiles *files = new ReplacedFiles;
        return *files;
    }

    /// Takes `fd` to close; closes it at once when many are waiting already, so that a long
    /// series never holds more than a few hundred descriptors.
    void release(int fd) {
        {
            std::lock_guard lock(mutex_);
            if (waiting_.size() < most_waiting) {
                waiting_.push_back(fd);
                fd = -1;
            }
        }
        if (fd >= 0)
            ::close(fd);
        else
            queued_.notify_one();
    }

private:
    static constexpr std::size_t most_waiting = 256;
    static constexpr int closers = 4;

    ReplacedFiles() {
        for (int i = 0; i < closers; ++i)
            std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run() {
        for (;;) {
            int fd = -1;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [&] { return !waiting_.empty(); });
                fd = waiting_.back();
                waiting_.pop_back();
            }
            ::close(fd);
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<int> waiting_;
};

} // namespace

void give_new_file_mode(int fd) {
    ::fchmod(fd, new_file_mode());
}

namespace {

/// The name of a temporary folder: ".pictures." and the six characters mkdtemp puts in place of
/// XXXXXX.
constexpr std::string_view folder_prefix = ".pictures.";

bool is_temporary_folder_name(const std::string &name) {
    return name.size() == folder_prefix.size() + 6 &&
           name.compare(0, folder_prefix.size(), folder_prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(folder_prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

TemporaryFolder::TemporaryFolder(const std::filesystem::path &in) {
    std::string name = (in / (std::string(folder_prefix) + "XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr)
        throw Refused("the folder " + shown(in) + " takes no temporary folder: " + std::strerror(errno));
    path_ = name;
    lock_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0)
        ::flock(lock_, LOCK_EX | LOCK_NB);
}

TemporaryFolder::~TemporaryFolder() {
    // Empty by now: every file made in it held it until renamed or removed.
    ::rmdir(path_.c_str());
    if (lock_ >= 0)
        ::close(lock_);
}

PendingFile::PendingFile(std::filesystem::path target, bool durable)
    : PendingFile(std::move(target), durable, nullptr) {}

PendingFile::PendingFile(std::filesystem::path target, bool durable,
                         std::shared_ptr<TemporaryFolder> folder_held)
    : target_(std::move(target)), folder_(std::move(folder_held)), durable_(durable) {
    std::error_code ec;
    if (std::filesystem::is_directory(target_, ec))
        throw Refused("the file " + shown(target_) + " cannot be written: it is a folder");
    std::filesystem::path folder = folder_ ? folder_->path() : target_.parent_path();
    if (folder.empty())
        folder = ".";
    temp_ = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0)
        refuse(target_, errno);
    // mkstemp makes the file private; give it the usual permissions of a new file.
    ::fchmod(fd_, new_file_mode());
    // Held while the file is written: another run clears the temporary file only when no run
    // holds it (remove_stale_temporaries).
    ::flock(fd_, LOCK_EX | LOCK_NB);
    lock_ = ::dup(fd_); // the lock stays until the file is renamed or removed
    buffer_.reserve(buffer_size);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        std::remove(temp_.c_str());
    if (lock_ >= 0)
        ::close(lock_);
}

bool PendingFile::write(std::string_view bytes) noexcept {
    if (error_ != 0 || fd_ < 0)
        return false;
    // Older bytes go out first to keep the order: with 65000 held and 1000 arriving, the sum
    // exceeds 65536, so the 65000 are flushed.
    if (buffer_.size() + bytes.size() > buffer_size && !flush())
        return false;
    if (bytes.size() >= buffer_size) {
        buffer_.assign(bytes);
        return flush();
    }
    buffer_.append(bytes);
    return true;
}

bool PendingFile::flush() noexcept {
    std::size_t done = 0;
    // The system may take only part of the bytes, so done advances until the whole buffer is out;
    // an interrupted call is repeated.
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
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
    if (ok && durable_ && ::fsync(fd_) != 0) {
        error_ = errno;
        ok = false;
    }
    if (::close(fd_) != 0 && ok) {
        error_ = errno;
        ok = false;
    }
    fd_ = -1;
    std::string().swap(buffer_); // a closed file waiting for its rename holds no buffer
    check();
}

void PendingFile::start_writing_out() {
    check();
    if (fd_ < 0)
        return;
    if (!flush())
        check();
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void PendingFile::commit_as(std::filesystem::path target) {
    if (target.parent_path() != target_.parent_path())
        throw Refused("the file " + shown(target) + " cannot be written: it is not where " + shown(target_) +
                      " was begun");
    target_ = std::move(target);
    commit();
}

void PendingFile::commit() {
    close();
    if (committed_)
        return;
    // The file replaced, if any, is let go of elsewhere (ReplacedFiles); O_PATH opens a fifo or a
    // device without touching it, O_NOFOLLOW holds a link itself, which the rename replaces.
    int replaced = ::open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        int error = errno;
        if (replaced >= 0)
            ::close(replaced);
        refuse(target_, error);
    }
    if (replaced >= 0)
        ReplacedFiles::instance().release(replaced);
    committed_ = true;
    if (lock_ >= 0)
        ::close(lock_);
    lock_ = -1;
    folder_.reset(); // the file is out of it
}

void PendingFiles::add(const std::filesystem::path &path, std::string_view content) {
    auto file = std::make_shared<PendingFile>(path, false);
    file->write(content);
    file->close();
    files_.emplace_back(std::move(file), path);
}

void PendingFiles::add_written(std::shared_ptr<PendingFile> file, const std::filesystem::path &path) {
    file->close();
    files_.emplace_back(std::move(file), path);
}

std::vector<std::filesystem::path> PendingFiles::commit() {
    std::vector<std::filesystem::path> written;
    for (const auto &[file, path] : files_) {
        file->commit_as(path);
        written.push_back(path);
    }
    files_.clear();
    return written;
}

FilesInOrder::~FilesInOrder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void FilesInOrder::hand(Group group) {
    if (!own_thread_) {
        std::vector<std::filesystem::path> placed = group();
        std::lock_guard lock(mutex_);
        placed_.insert(placed_.end(), placed.begin(), placed.end());
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !failure_.empty() || waiting_.size() < most_waiting_; });
    if (!failure_.empty())
        throw Refused(failure_);
    waiting_.push_back(std::move(group));
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    lock.unlock();
    changed_.notify_all();
}

std::size_t FilesInOrder::behind() const {
    std::lock_guard lock(mutex_);
    return waiting_.size() + (running_ ? 1 : 0) + lost_;
}

void FilesInOrder::settle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !failure_.empty() || (waiting_.empty() && !running_); });
    if (!failure_.empty())
        throw Refused(failure_);
}

std::vector<std::filesystem::path> FilesInOrder::take_placed() {
    std::lock_guard lock(mutex_);
    return std::exchange(placed_, {});
}

void FilesInOrder::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A dropped lane still puts in place what was handed to it.
        changed_.wait(lock, [&] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty())
            return;
        Group group = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        lock.unlock();
        std::vector<std::filesystem::path> placed;
        std::string failure;
        try {
            placed = group();
        } catch (const Refused &refused) {
            failure = refused.what();
        } catch (const std::exception &e) {
            failure = std::string("the files cannot be written: ") + e.what();
        }
        group = nullptr; // what it held (temporary files of a failed group) goes before the lock
        lock.lock();
        running_ = false;
        placed_.insert(placed_.end(), placed.begin(), placed.end());
        if (!failure.empty()) {
            failure_ = failure;
            // Nothing after a failed group is put in place; it and those count as behind.
            lost_ = 1 + waiting_.size();
            std::deque<Group> dropped = std::move(waiting_);
            waiting_.clear();
            lock.unlock();
            dropped.clear();
            lock.lock();
        }
        changed_.notify_all();
    }
}

std::string temporary_target(std::string_view file_name) {
    // A store made under a temporary name has its journal beside it for a while.
    for (std::string_view sidecar : {"-journal", "-wal", "-shm"})
        if (file_name.size() > sidecar.size() &&
            file_name.substr(file_name.size() - sidecar.size()) == sidecar) {
            file_name.remove_suffix(sidecar.size());
            break;
        }
    // "." + target + "." + the six characters mkstemp puts in place of XXXXXX
    constexpr std::size_t tail = 7;
    if (file_name.size() < 2 + tail || file_name[0] != '.' || file_name[file_name.size() - tail] != '.')
        return {};
    for (char c : file_name.substr(file_name.size() - tail + 1))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return {};
    return std::string(file_name.substr(1, file_name.size() - 1 - tail));
}

namespace {

/// The temporary file a sidecar (a journal) goes with: ".s.vtseries.Ab12Cd" for
/// ".s.vtseries.Ab12Cd-journal"; the name itself for any other.
std::string holder_of(const std::string &name) {
    for (const char *sidecar : {"-journal", "-wal", "-shm"}) {
        std::size_t n = std::strlen(sidecar);
        if (name.size() > n && name.compare(name.size() - n, n, sidecar) == 0)
            return name.substr(0, name.size() - n);
    }
    return name;
}

/// True when a run holds the file (its lock is taken); false when none does or it is gone.
bool held_by_a_run(const std::filesystem::path &file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // lets go of the lock taken, if any
    return held;
}

} // namespace

int remove_stale_temporaries_of(const std::filesystem::path &file, const std::string &what) {
    const std::string name = file.filename().string();
    std::vector<std::string> busy;
    int removed = remove_stale_temporaries(
        file.parent_path().empty() ? "." : file.parent_path(),
        [&](const std::string &target) { return target == name; }, &busy);
    if (!busy.empty())
        throw Refused(what + " " + file.string() +
                      " is being written by another run now: run this one when it ends");
    return removed;
}

int remove_stale_temporary_folders(const std::filesystem::path &folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code file_ec;
        if (!is_temporary_folder_name(it->path().filename().string()) || it->is_symlink(file_ec) ||
            !it->is_directory(file_ec) || held_by_a_run(it->path()))
            continue;
        for (std::filesystem::directory_iterator in(it->path(), file_ec), none; !file_ec && in != none;
             in.increment(file_ec))
            removed += in->is_regular_file(file_ec) && !in->is_symlink(file_ec) ? 1 : 0;
        std::filesystem::remove_all(it->path(), file_ec);
    }
    return removed;
}

int remove_stale_temporaries(const std::filesystem::path &folder,
                             const std::function<bool(const std::string &target)> &ours,
                             std::vector<std::string> *busy) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::string target = temporary_target(name);
        std::error_code file_ec;
        if (target.empty() || !ours(target) || !it->is_regular_file(file_ec) || it->is_symlink(file_ec))
            continue;
        // A temporary file a running press writes is not stale: it is left alone.
        if (held_by_a_run(folder / holder_of(name))) {
            if (busy != nullptr && std::find(busy->begin(), busy->end(), target) == busy->end())
                busy->push_back(target);
            continue;
        }
        if (std::filesystem::remove(it->path(), file_ec))
            ++removed;
    }
    return removed;
}

} // namespace varitask
