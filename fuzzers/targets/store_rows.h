#pragma once

// The series store reader on the values of its rows: a store whose every table is sound, with a
// sheet, a variant and a task whose values are the input's fields (a field per line: the sheet's
// layout, the sheet's variant, its page in the PDF, the variant's number, the series' first
// number, the task's key, the series' PDF). Stored as text, SQLite gives each its column's type
// where it reads as one ("1e300" a real). Whatever the values, the reader refuses or reads; it
// never crashes.
#include "core/refused.h"
#include "grading/grading.h"
#include "scratch_file.h"
#include "store/series_store.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace varitask::fuzz::store_rows_target {

/// The input's fields, split at line feeds (missing ones empty).
inline std::vector<std::string> fields_of(std::string_view input, std::size_t count) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (fields.size() + 1 < count) {
        std::size_t end = input.find('\n', from);
        if (end == std::string_view::npos)
            break;
        fields.emplace_back(input.substr(from, end - from));
        from = end + 1;
    }
    fields.emplace_back(input.substr(std::min(from, input.size())));
    fields.resize(count);
    return fields;
}

/// A store of no variant, made once; every input starts from a copy of its bytes.
inline const std::string &empty_store() {
    static const std::string bytes = [] {
        std::filesystem::path file = scratch_file("made.vtseries");
        std::error_code ec;
        std::filesystem::remove(file, ec);
        { SeriesStore::create(file, PressRequest{}, 7); }
        sqlite3 *db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::ifstream in(file, std::ios::binary);
        std::string made((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(file, ec);
        return made;
    }();
    return bytes;
}

inline void run(std::string_view input) {
    std::vector<std::string> f = fields_of(input, 7);
    std::filesystem::path file = write_scratch("rows.vtseries", empty_store());
    std::error_code ec;
    for (const char *end : {"-wal", "-shm", "-journal"})
        std::filesystem::remove(file.string() + end, ec);
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    const char *sql = "UPDATE series SET first = ?6, sheets = ?7;"
                      "INSERT OR IGNORE INTO variants (number, tasks, pictures) VALUES (?4, 1, 0);"
                      "INSERT INTO sheets (variant, page, pdf_page, layout) VALUES (?2, 1, ?3, ?1);"
                      "INSERT INTO tasks VALUES (?4, 1, 'b.zbk', 1, 'kv_ur', 1, 'q', 'e', 0, 'A', ?5, 0, "
                      "'value', '[]', 'whole', '[]', '1', '');";
    // One statement at a time, each with the fields it names.
    const char *tail = sql;
    while (tail != nullptr && *tail != '\0') {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK || stmt == nullptr)
            break;
        const int order[] = {0, 1, 2, 3, 5, 4, 6}; // ?1 layout .. ?7 the PDF: the fields above
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const char *name = sqlite3_bind_parameter_name(stmt, i);
            int field = name != nullptr ? std::atoi(name + 1) - 1 : -1;
            if (field >= 0 && field < 7) {
                const std::string &value = f[static_cast<std::size_t>(order[field])];
                sqlite3_bind_text(stmt, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            }
        }
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    try {
        SeriesStore store = SeriesStore::open(file);
        store.summary();
        store.next_variant();
        store.pictures_counted();
        store.sheets_json();
        std::optional<int> first = store.first_sheet();
        for (int v : {0, 1, 2, first.value_or(3)}) {
            store.tasks(v);
            store.sheet_layout(v, 1);
        }
        stored_grades(store);
    } catch (const Refused &) {
    }
}

} // namespace varitask::fuzz::store_rows_target
