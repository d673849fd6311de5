#pragma once

// The series store reader on a file's bytes: opened, summarised, its sheets, readings,
// corrections and grades read. A damaged store is refused with a message, never a crash.
#include "core/refused.h"
#include "grading/grade_reports.h"
#include "grading/grading.h"
#include "scratch_file.h"
#include "store/series_store.h"

#include <string>

namespace varitask::fuzz::series_store_target {

inline void run(std::string_view input) {
    std::filesystem::path file = write_scratch("vtseries", std::string(input));
    std::error_code ec;
    std::filesystem::remove(file.string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
    try {
        SeriesStore store = SeriesStore::open(file);
        store.summary();
        store.sheets_json();
        for (int v = 0; v <= 3; ++v) {
            store.tasks(v);
            store.corrections(v);
            store.sheet_layout(v, 1);
        }
        stored_grades(store);
        boxes_csv(store);
    } catch (const Refused &) {
    }
}

} // namespace varitask::fuzz::series_store_target
