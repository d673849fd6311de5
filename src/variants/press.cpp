#include "variants/press.h"

#include "variants/build_variant.h"
#include "variants/html_documents.h"

#include "core/canvas.h"
#include "core/files.h"
#include "core/folder_lock.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "tasks/task_kinds.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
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

/// The picture's file written under a temporary name on this thread, in `folder` (made on first
/// use beside the file's place), for the documents to put in place; none when it cannot be written
/// here (the documents write it again and say why).
std::shared_ptr<PendingFile> written_ahead(const std::filesystem::path &file, const std::string &bytes,
                                           std::shared_ptr<TemporaryFolder> &folder) {
    try {
        if (!folder)
            folder = std::make_shared<TemporaryFolder>(file.parent_path());
        auto pending = std::make_shared<PendingFile>(file, false, folder);
        if (!pending->write(bytes))
            return nullptr;
        // On its way to the disk before the rename, which would otherwise start it while it
        // holds the folder the pictures go to.
        pending->start_writing_out();
        pending->close();
        return pending;
    } catch (const Refused &) {
        return nullptr;
    }
}

/// What a thread draws and writes the pictures' files with, each made on first use.
struct PictureTools {
    std::unique_ptr<Canvas> canvas;
    std::shared_ptr<TemporaryFolder> folder; // the temporary files of the pictures this thread writes
};

/// Builds variant `number`, and with `pictures` draws its pictures' files on the thread's canvas
/// and writes them ahead in `workdir`.
Slot build_slot(const PressRequest &request, std::uint64_t seed, int number,
                const std::filesystem::path &workdir, const BlockTexts &blocks, const CanvasMaker &pictures,
                PictureTools &tools) {
    std::unique_ptr<Canvas> &canvas = tools.canvas;
    Slot built;
    try {
        Variant v = build_variant(request, seed, number, workdir, &blocks);
        if (pictures) {
            if (!canvas)
                canvas = pictures();
            for (PictureFile &p : v.pictures) {
                if (!shown_in_documents(v, p.name))
                    continue; // the last drawing of the press only: drawn once, at its end
                replay(p.drawing, *canvas);
                p.bytes = canvas->bmp_bytes(p.width, p.height);
                p.file = written_ahead(workdir / fs_path(p.name), p.bytes, tools.folder);
            }
        }
        built.variant = std::move(v);
    } catch (const Refused &refused) {
        built.refusal = refused.what();
    }
    built.done = true;
    return built;
}

/// A surface from `pictures` whose formula font has drawn once already.
std::unique_ptr<Canvas> warmed(const CanvasMaker &pictures) {
    std::unique_ptr<Canvas> canvas = pictures();
    canvas->point(0, 0);
    canvas->print("0");
    canvas->clear();
    return canvas;
}

/// Variants built ahead of the one being handed on, on a pool of threads. Workers take the next
/// number while fewer than `window` (two more than threads) variants wait, so memory stays flat
/// however long the series.
class Builders {
public:
    Builders(const PressRequest &request, std::uint64_t seed, const std::filesystem::path &workdir,
             const BlockTexts &blocks, int jobs, const CanvasMaker &pictures)
        : request_(request), seed_(seed), workdir_(workdir), blocks_(blocks), pictures_(pictures),
          window_(static_cast<std::size_t>(jobs + 2)), slots_(window_) {
        for (int j = 0; j < jobs; ++j)
            threads_.emplace_back([this] { work(); });
    }

    ~Builders() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    /// Waits for variant i (0-based) of the series and takes it; an empty slot (not done) when
    /// `stopped` says so first.
    Slot take(int i, const std::function<bool()> &stopped) {
        std::unique_lock lock(mutex_);
        Slot &slot = slots_[static_cast<std::size_t>(i) % window_];
        while (!slot.done) {
            built_.wait_for(lock, std::chrono::milliseconds(50));
            if (!slot.done && stopped())
                return Slot{};
        }
        Slot taken = std::move(slot);
        slot = Slot{};
        taken_ = i + 1;
        lock.unlock();
        room_.notify_one(); // one more variant may be built ahead
        return taken;
    }

private:
    void work() {
        // The pictures' surface and its font are set up before the first variant is asked for;
        // a surface refused here is refused again, and reported, with the variant.
        PictureTools tools;
        try {
            if (pictures_)
                tools.canvas = warmed(pictures_);
        } catch (const Refused &) {
        }
        for (;;) {
            int i = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] {
                    return stopping_ || next_ >= request_.count ||
                           static_cast<std::size_t>(next_ - taken_) < window_;
                });
                if (stopping_ || next_ >= request_.count)
                    return;
                i = next_++;
            }
            Slot built = build_slot(request_, seed_, request_.first + i, workdir_, blocks_, pictures_, tools);
            {
                std::lock_guard lock(mutex_);
                slots_[static_cast<std::size_t>(i) % window_] = std::move(built);
            }
            built_.notify_one(); // only the press's thread waits for built variants
        }
    }

    const PressRequest &request_;
    std::uint64_t seed_;
    const std::filesystem::path &workdir_;
    const BlockTexts &blocks_;
    const CanvasMaker &pictures_;
    std::size_t window_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable room_;  // workers wait for room ahead of the variant being handed on
    std::condition_variable built_; // the press's thread waits for the variant it hands on next
    int next_ = 0;                  // the next variant a worker takes
    int taken_ = 0;                 // variants handed on
    bool stopping_ = false;
};

/// The files of the HTML documents in the working folder: kroN.html, kro_otv.html, www_1.bmp ...
bool is_document_or_picture(const std::string &name) {
    auto ends = [&](std::string_view end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return (name.rfind("kro", 0) == 0 && ends(".html")) || (name.rfind("www_", 0) == 0 && ends(".bmp"));
}

/// Four builders keep the exports' threads fed; more only set up fonts and caches of their own
/// and wait for the exports (see bench/bench_variants.cpp).
int default_jobs() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
}

int thread_count(const PressRequest &request) {
    int jobs = request.jobs > 0 ? request.jobs : default_jobs();
    return std::clamp(jobs, 1, std::max(1, request.count));
}

} // namespace

PressOutcome press_series(const PressRequest &request, const std::filesystem::path &workdir,
                          const std::vector<SeriesSink *> &sinks, const PressHooks &hooks) {
    PressOutcome outcome;
    outcome.variants_asked = request.count;
    outcome.seed = request.seed ? *request.seed : RandomStream::clock_seed();
    if (request.count < 1) {
        outcome.refusal = "a press writes at least one variant";
        return outcome;
    }
    std::optional<FolderLock> lock;
    try {
        lock.emplace(workdir);
    } catch (const Refused &refused) {
        outcome.refusal = refused.what();
        return outcome;
    }
    outcome.stale_removed = remove_stale_temporaries(workdir, is_document_or_picture) +
                            remove_stale_temporaries(workdir / "ImageF", is_numbered_picture) +
                            remove_stale_temporary_folders(workdir / "ImageF");
    const CanvasMaker &pictures = hooks.pictures;
    double numbered = request.picture_base;
    BlockTexts blocks;
    try {
        blocks = read_blocks(request);
    } catch (const Refused &refused) {
        outcome.refusal = refused.what();
        return outcome;
    }
    auto stopped = [&] { return hooks.stop != nullptr && hooks.stop->load(); };

    // The variants handed on whose files are not all in place yet (a sink puts them in place on
    // a thread of its own): each is reported written, in order, once they are.
    std::deque<Variant> placing;
    auto report_placed = [&] {
        std::size_t behind = 0;
        for (SeriesSink *sink : sinks)
            behind = std::max(behind, sink->behind());
        while (placing.size() > behind) {
            Variant v = std::move(placing.front());
            placing.pop_front();
            ++outcome.variants_written;
            if (v.holds_no_task() && outcome.warnings.empty())
                outcome.warnings.push_back(
                    "variant " + v.number_text +
                    " holds no task: every selected task is of a kind variants skip (" +
                    skipped_kinds_text() + " are shown in the preview only)");
            if (hooks.progress)
                hooks.progress(v, outcome.variants_written, request.count);
            outcome.last = std::move(v);
        }
    };
    // Waits until what was handed on is in place, and reports it; false when a file could not be
    // written (the refusal in `outcome`, unless the press was refused already).
    auto settle_all = [&] {
        bool settled = true;
        for (SeriesSink *sink : sinks) {
            try {
                sink->settle();
            } catch (const Refused &refused) {
                if (outcome.refusal.empty())
                    outcome.refusal = refused.what();
                settled = false;
            }
        }
        report_placed();
        return settled;
    };

    // Hands the variants of `range` on in series order; false when the press stops (refused or
    // interrupted, as `outcome` says).
    auto hand_on = [&](const PressRequest &range, const std::vector<SeriesSink *> &to, bool again,
                       const CanvasMaker &drawn) {
        int jobs = thread_count(range);
        std::optional<Builders> builders;
        if (jobs > 1)
            builders.emplace(range, outcome.seed, workdir, blocks, jobs, drawn);
        PictureTools tools; // the pictures' surface and folder of a press on one thread
        for (int i = 0; i < range.count; ++i) {
            Slot slot;
            if (stopped()) {
                outcome.interrupted = true;
                return false;
            }
            if (builders)
                slot = builders->take(i, stopped);
            else
                slot = build_slot(range, outcome.seed, range.first + i, workdir, blocks, drawn, tools);
            if (!slot.done) { // stopped while the variant was being built
                outcome.interrupted = true;
                return false;
            }
            if (!slot.variant) {
                outcome.refusal = slot.refusal;
                return false;
            }
            Variant &v = *slot.variant;
            try {
                if (again) {
                    if (hooks.earlier)
                        hooks.earlier(v);
                } else {
                    renumber_pictures(v, numbered);
                }
                for (std::size_t k = 0; k < to.size(); ++k) {
                    // A sink that keeps what is written (the store) gets the variant once the
                    // files of the sinks before it are in place.
                    if (k > 0 && to[k]->follows_files())
                        for (std::size_t j = 0; j < k; ++j)
                            to[j]->settle();
                    to[k]->add(v);
                }
            } catch (const Refused &refused) {
                outcome.refusal = refused.what();
                return false;
            }
            if (again)
                continue;
            numbered += v.pictures_counted;
            outcome.pictures_counted += v.pictures_counted;
            placing.push_back(std::move(v));
            report_placed();
        }
        return true;
    };

    if (hooks.earlier_from > 0 && hooks.earlier_from < request.first && !hooks.earlier_sinks.empty()) {
        PressRequest earlier = request;
        earlier.first = hooks.earlier_from;
        earlier.count = request.first - hooks.earlier_from;
        if (!hand_on(earlier, hooks.earlier_sinks, true, {}))
            return outcome;
    }
    bool handed = hand_on(request, sinks, false, pictures);
    if (!settle_all() || !handed)
        return outcome;
    if (stopped()) { // the sinks are dropped unfinished
        outcome.interrupted = true;
        return outcome;
    }
    try {
        for (SeriesSink *sink : sinks)
            sink->begin_complete();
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
