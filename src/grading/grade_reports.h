#pragma once

#include "store/series_store.h"

#include <functional>
#include <map>
#include <string>

namespace varitask {

/// The grade table (file, page, variant, pupil[, name], score, max[, percent, mark], flagged, answers,
/// notes) and
/// the box table (file, page, variant, task, option, darkness, state), CSV text from the store.
/// `names`: pupil number → name from a class list. `mark` (when given) adds the columns percent and
/// mark after max: the school mark of a score of a maximum.
std::string grades_csv(const SeriesStore &store, const std::map<int, std::string> &names,
                       const std::function<int(int score, int max)> &mark = {});
std::string boxes_csv(const SeriesStore &store);

} // namespace varitask
