#pragma once

#include "store/series_store.h"

#include <map>
#include <string>

namespace varitask {

/// The grade table (file, page, variant, pupil[, name], score, max, flagged, answers, notes) and
/// the box table (file, page, variant, task, option, darkness, state), CSV text from the store.
/// `names`: pupil number → name from a class list.
std::string grades_csv(const SeriesStore &store, const std::map<int, std::string> &names);
std::string boxes_csv(const SeriesStore &store);

} // namespace varitask
