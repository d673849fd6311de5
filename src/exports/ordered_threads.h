#pragma once

#include "variants/variant.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace varitask {

/// Variants worked on by several threads at once (one at least), each thread with a worker of its own (made
/// and dropped on that thread), the results taken in the order the variants came, on the caller's thread. At
/// most a few variants a thread are in flight, so memory stays flat however long the series. A worker's
/// failure is thrown by the next add() or finish().
template <class Result> class OrderedThreads {
public:
    using Worker = std::function<Result(const Variant &)>;

    OrderedThreads(int threads, std::function<Worker()> make, std::function<void(Result)> take)
        : make_(std::move(make)), take_(std::move(take)),
          limit_(2 * static_cast<std::size_t>(std::max(1, threads))) {
        for (int i = 0; i < std::max(1, threads); ++i)
            threads_.emplace_back([this] { run(); });
    }

    ~OrderedThreads() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    OrderedThreads(const OrderedThreads &) = delete;
    OrderedThreads &operator=(const OrderedThreads &) = delete;

    void add(const Variant &v) {
        Variant copy = v; // outside the lock: the workers go on meanwhile
        std::unique_lock<std::mutex> lock(mutex_);
        take_ready(lock, [&] { return next_in_ - next_out_ < limit_; });
        queue_.emplace_back(next_in_++, std::move(copy));
        lock.unlock();
        changed_.notify_all();
    }

    /// Waits for every variant added and takes what is left.
    void finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        take_ready(lock, [&] { return next_out_ == next_in_; });
    }

private:
    /// Takes the results that are next in order until `enough`; throws a worker's failure.
    template <class Enough> void take_ready(std::unique_lock<std::mutex> &lock, Enough enough) {
        for (;;) {
            if (failure_)
                std::rethrow_exception(failure_);
            auto ready = done_.find(next_out_);
            if (ready != done_.end()) {
                Result r = std::move(ready->second);
                done_.erase(ready);
                ++next_out_;
                lock.unlock();
                changed_.notify_all();
                take_(std::move(r));
                lock.lock();
                continue;
            }
            if (enough())
                return;
            changed_.wait(lock);
        }
    }

    void run() {
        Worker work;
        try {
            work = make_();
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || failure_ || !queue_.empty(); });
            if (stopping_ || failure_)
                break;
            auto [number, v] = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            try {
                Result r = work(v);
                lock.lock();
                done_.emplace(number, std::move(r));
            } catch (...) {
                lock.lock();
                if (!failure_)
                    failure_ = std::current_exception();
            }
            changed_.notify_all();
        }
        lock.unlock();
        work = nullptr; // the worker's painters and fonts end on the thread that used them
    }

    std::function<Worker()> make_;
    std::function<void(Result)> take_;
    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::size_t, Variant>> queue_;
    std::map<std::size_t, Result> done_;
    std::exception_ptr failure_;
    std::size_t next_in_ = 0, next_out_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_; // last: they start when everything above is there
};

} // namespace varitask
