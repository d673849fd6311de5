#pragma once

#include "variants/series_sink.h"

#include <filesystem>
#include <memory>
#include <string>

namespace varitask {

/// The key for spreadsheets: UTF-8 CSV (RFC 4180) with a header row, one row per variant and task.
std::unique_ptr<SeriesSink> csv_key_export(const std::filesystem::path &file);

} // namespace varitask
