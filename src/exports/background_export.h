#pragma once

#include "variants/series_sink.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace varitask {

/// The export run on a thread of its own: add() copies the variant into a short queue (so memory
/// stays flat however long the series) and returns, while the worker feeds the inner export in
/// order. A failure of the worker refuses the next add(), or complete(), in the caller's thread.
/// The worker prepares the inner export first. begin_complete() asks the worker to complete once
/// the queue is written; complete() waits until it has; commit() renames in the caller's thread.
/// Dropped unfinished, the worker is stopped and the inner export dropped as it would be without
/// the thread. The inner export is used and destroyed on the worker only.
std::unique_ptr<SeriesSink> background_export(std::unique_ptr<SeriesSink> inner);

/// Each export put on a thread of its own, so that they also run beside one another.
std::vector<std::unique_ptr<SeriesSink>> in_background(std::vector<std::unique_ptr<SeriesSink>> exports);

} // namespace varitask
