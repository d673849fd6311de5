#pragma once

#include "core/canvas.h"
#include "tasks/press_request.h"
#include "variants/series_sink.h"
#include "variants/variant.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varitask {

/// What a press did.
struct PressOutcome {
    int variants_written = 0;
    int variants_asked = 0;                      ///< the request's count
    std::uint64_t seed = 0;                      ///< the series seed, given or drawn from the clock
    double pictures_counted = 0;                 ///< formula pictures numbered by the variants handed on
    std::vector<std::filesystem::path> written;  ///< the HTML documents and pictures, in order
    std::vector<std::filesystem::path> exported; ///< the files the sinks put in place at the end
    std::vector<std::string> warnings;           ///< for the teacher (stderr, the status bar)
    int stale_removed = 0;                       ///< temporary files an interrupted press had left, removed
    bool interrupted = false;                    ///< stopped on request after variants_written variants
    std::string refusal; ///< empty when every variant was written; else why the press stopped
    Variant last;        ///< the last variant handed on (its keys go to the window's answer_keys)
};

/// Called after each variant has gone to every sink and its files are in place (a sink that puts
/// them in place on a thread of its own may have done so for later variants too), in series order.
using PressProgress = std::function<void(const Variant &v, int done, int total)>;

/// Makes a picture surface for a thread that draws the pictures' files ahead of the writers.
using CanvasMaker = std::function<std::unique_ptr<Canvas>()>;

/// What a press's caller may hand it besides the request.
struct PressHooks {
    PressProgress progress; ///< after each variant has gone to every sink and is in place
    /// With it, the threads that build the variants also draw their pictures' files
    /// (PictureFile::bytes), each on a surface of its own.
    CanvasMaker pictures;
    /// Set (from a signal handler, another thread) to stop the press after the variant being
    /// handed on: the sinks are then neither completed nor committed.
    const std::atomic<bool> *stop = nullptr;
    /// Variants of the series an earlier press handed on (numbers `earlier_from` up to
    /// request.first - 1; none when it is 0): built again from the series seed and handed,
    /// before the new ones, to `earlier_sinks` only, so that a file of the whole series (the
    /// PDF, the key) holds every variant again. `earlier` sees each one first: it numbers its
    /// pictures as they were and may refuse one that is not what was handed on before.
    int earlier_from = 0;
    std::vector<SeriesSink *> earlier_sinks;
    std::function<void(Variant &v)> earlier;
};

/// The press: the request's variants built on a pool of threads (a bounded number in flight)
/// and handed to every sink in series order, their pictures numbered in that order. A refusal
/// (a task that cannot be built, a sink that cannot write) stops the press: the variants handed
/// on before stay as the sinks wrote them (a sink that writes on a thread of its own is waited
/// for first), and the sinks are neither completed nor committed
/// (dropping them removes what they hold). When every variant is handed on, every sink is
/// completed, then every sink committed. The working folder is locked for the press (FolderLock),
/// and the temporary files a killed press left there are removed first.
PressOutcome press_series(const PressRequest &request, const std::filesystem::path &workdir,
                          const std::vector<SeriesSink *> &sinks, const PressHooks &hooks = {});

} // namespace varitask
