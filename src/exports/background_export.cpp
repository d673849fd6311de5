#include "exports/background_export.h"

#include "core/refused.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace varitask {
namespace {

/// Variants waiting for the worker at most: enough to ride over an uneven variant, few enough
/// that a long series never stands in memory.
constexpr std::size_t queue_limit = 4;

class BackgroundExport final : public SeriesSink {
public:
    explicit BackgroundExport(std::unique_ptr<SeriesSink> inner)
        : inner_(std::move(inner)), worker_([this] { run(); }) {}

    ~BackgroundExport() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

    BackgroundExport(const BackgroundExport &) = delete;
    BackgroundExport &operator=(const BackgroundExport &) = delete;

    void add(const Variant &v) override {
        Variant copy = v; // outside the lock: the worker goes on meanwhile
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failure_ || queue_.size() < queue_limit; });
        rethrow();
        queue_.push_back(std::move(copy));
        lock.unlock();
        changed_.notify_all();
    }

    /// The export is written from the variant alone, on its own thread.
    bool follows_files() const override { return false; }

    void begin_complete() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            complete_asked_ = true;
        }
        changed_.notify_all();
    }

    void complete() override {
        std::unique_lock<std::mutex> lock(mutex_);
        complete_asked_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return failure_ || completed_; });
        rethrow();
    }

    std::vector<std::filesystem::path> commit() override {
        // The worker has completed and waits idle for the end: the inner export is the caller's
        // until then (the lock orders its writes before this).
        std::lock_guard<std::mutex> lock(mutex_);
        if (!completed_)
            throw Refused("an export is committed before it is completed");
        return inner_->commit();
    }

private:
    void rethrow() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

    void run() {
        try {
            inner_->prepare(); // while the first variant is being built
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            failure_ = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            changed_.wait(lock,
                          [&] { return stopping_ || !queue_.empty() || (complete_asked_ && !completed_); });
            if (stopping_ || failure_)
                break;
            try {
                if (!queue_.empty()) {
                    Variant v = std::move(queue_.front());
                    queue_.pop_front();
                    lock.unlock();
                    changed_.notify_all();
                    inner_->add(v);
                    lock.lock();
                } else {
                    lock.unlock();
                    inner_->complete();
                    lock.lock();
                    completed_ = true;
                    changed_.notify_all();
                }
            } catch (...) {
                if (!lock.owns_lock())
                    lock.lock();
                failure_ = std::current_exception();
                queue_.clear();
                changed_.notify_all();
            }
        }
        // Waits for the end, so that an export completed here is committed by the caller first.
        changed_.wait(lock, [&] { return stopping_; });
        lock.unlock();
        // The inner export's painters and fonts were used here, so they end here (an export
        // dropped unfinished removes its temporary files).
        inner_.reset();
    }

    std::unique_ptr<SeriesSink> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Variant> queue_;
    std::exception_ptr failure_;
    bool complete_asked_ = false, completed_ = false, stopping_ = false;
    std::thread worker_; // last: starts when everything above is there
};

} // namespace

std::unique_ptr<SeriesSink> background_export(std::unique_ptr<SeriesSink> inner) {
    return std::make_unique<BackgroundExport>(std::move(inner));
}

std::vector<std::unique_ptr<SeriesSink>> in_background(std::vector<std::unique_ptr<SeriesSink>> exports) {
    for (auto &e : exports)
        e = background_export(std::move(e));
    return exports;
}

} // namespace varitask
