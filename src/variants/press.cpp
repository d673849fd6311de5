#include "variants/press.h"

#include "core/refused.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace varitask {
namespace {

/// One variant of the series as a worker left it: built, or refused with a message.
struct Slot {
    std::optional<Variant> variant;
    std::string refusal;
    bool done = false;
};

/// Variants built ahead of the one being handed on, on a pool of threads. Workers take the next
/// number while fewer than `window` variants wait, so memory stays flat however long the series.
class Builders {
public:
    Builders(const PressRequest &request, std::uint64_t seed, const std::filesystem::path &workdir, int jobs)
        : request_(request), seed_(seed), workdir_(workdir), window_(static_cast<std::size_t>(2 * jobs)),
          slots_(window_) {
        for (int j = 0; j < jobs; ++j)
            threads_.emplace_back([this] { work(); });
    }

    ~Builders() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    /// Waits for variant i (0-based) of the series and takes it.
    Slot take(int i) {
        std::unique_lock lock(mutex_);
        Slot &slot = slots_[static_cast<std::size_t>(i) % window_];
        changed_.wait(lock, [&] { return slot.done; });
        Slot taken = std::move(slot);
        slot = Slot{};
        taken_ = i + 1;
        lock.unlock();
        changed_.notify_all();
        return taken;
    }

private:
    void work() {
        for (;;) {
            int i = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return stopping_ || next_ >= request_.count ||
                           static_cast<std::size_t>(next_ - taken_) < window_;
                });
                if (stopping_ || next_ >= request_.count)
                    return;
                i = next_++;
            }
            Slot built;
            try {
                built.variant = build_variant(request_, seed_, request_.first + i, workdir_);
            } catch (const Refused &refused) {
                built.refusal = refused.what();
            }
            built.done = true;
            {
                std::lock_guard lock(mutex_);
                slots_[static_cast<std::size_t>(i) % window_] = std::move(built);
            }
            changed_.notify_all();
        }
    }

    const PressRequest &request_;
    std::uint64_t seed_;
    const std::filesystem::path &workdir_;
    std::size_t window_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int next_ = 0;  // the next variant a worker takes
    int taken_ = 0; // variants handed on
    bool stopping_ = false;
};

int thread_count(const PressRequest &request) {
    int jobs = request.jobs > 0 ? request.jobs : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(jobs, 1, std::max(1, request.count));
}

} // namespace

PressOutcome press_series(const PressRequest &request, const std::filesystem::path &workdir,
                          const std::vector<SeriesSink *> &sinks, const PressProgress &progress) {
    PressOutcome outcome;
    outcome.seed = request.seed ? *request.seed : RandomStream::clock_seed();
    if (request.count < 1) {
        outcome.refusal = "a press writes at least one variant";
        return outcome;
    }
    int jobs = thread_count(request);
    std::optional<Builders> builders;
    if (jobs > 1)
        builders.emplace(request, outcome.seed, workdir, jobs);

    double pictures = request.picture_base;
    for (int i = 0; i < request.count; ++i) {
        Slot slot;
        if (builders) {
            slot = builders->take(i);
        } else {
            try {
                slot.variant = build_variant(request, outcome.seed, request.first + i, workdir);
            } catch (const Refused &refused) {
                slot.refusal = refused.what();
            }
        }
        if (!slot.variant) {
            outcome.refusal = slot.refusal;
            return outcome;
        }
        Variant &v = *slot.variant;
        renumber_pictures(v, pictures);
        try {
            for (SeriesSink *sink : sinks)
                sink->add(v);
        } catch (const Refused &refused) {
            outcome.refusal = refused.what();
            return outcome;
        }
        pictures += v.pictures_counted;
        outcome.pictures_counted += v.pictures_counted;
        ++outcome.variants_written;
        if (v.holds_no_task() && outcome.warnings.empty())
            outcome.warnings.push_back(
                "variant " + v.number_text +
                " holds no task: every selected task is of a kind variants skip (kv_ner, dr_ner, sq1ner are "
                "shown in the preview only)");
        if (progress)
            progress(v, outcome.variants_written, request.count);
        outcome.last = std::move(v);
    }
    try {
        for (SeriesSink *sink : sinks)
            sink->complete();
        for (SeriesSink *sink : sinks)
            for (std::filesystem::path &file : sink->commit())
                outcome.exported.push_back(std::move(file));
    } catch (const Refused &refused) {
        outcome.refusal = refused.what();
    }
    return outcome;
}

} // namespace varitask
