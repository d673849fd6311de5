// The grading part of the series store: scans by content hash, the readings of their pages box by
// box, and the teacher's corrections, kept apart from the readings so that grading again keeps them.
#include "sheets/sheet_json.h"
#include "store/series_store.h"
#include "store/sqlite_statement.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>

namespace varitask {
namespace {

using detail::exec;
using detail::in_transaction;
using detail::refuse;
using detail::Statement;
using detail::utc_now;

const char *const grading_schema = R"(
CREATE TABLE IF NOT EXISTS scans (
    id INTEGER PRIMARY KEY, hash TEXT NOT NULL UNIQUE, file TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pages (
    scan INTEGER NOT NULL REFERENCES scans(id), page INTEGER NOT NULL, variant INTEGER NOT NULL,
    sheet_page INTEGER NOT NULL, rotation INTEGER NOT NULL, note TEXT NOT NULL, graded TEXT NOT NULL,
    boxes INTEGER NOT NULL, identified_by TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (scan, page));
CREATE TABLE IF NOT EXISTS readings (
    scan INTEGER NOT NULL, page INTEGER NOT NULL, task TEXT NOT NULL, option TEXT NOT NULL,
    darkness REAL NOT NULL, state TEXT NOT NULL CHECK (state IN ('ticked', 'blank', 'flagged')),
    PRIMARY KEY (scan, page, task, option));
CREATE TABLE IF NOT EXISTS corrections (
    variant INTEGER NOT NULL, task TEXT NOT NULL, value TEXT NOT NULL, made TEXT NOT NULL,
    PRIMARY KEY (variant, task));
)";

// One table stands for all four, because they are created in a single transaction. The const
// readers ask this first and return an empty result for a store that was never graded, instead of
// failing on a missing table.
bool has_grading_tables(sqlite3 *db, const std::filesystem::path &file) {
    Statement s(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'readings'", file);
    return s.step("cannot be read") && s.integer(0) == 1;
}

/// Whether the pages say what identified each sheet: stores graded before they did have no
/// such column, and their pages read as identified by nothing said.
bool pages_say_identified_by(sqlite3 *db, const std::filesystem::path &file) {
    Statement s(db, "SELECT count(*) FROM pragma_table_info('pages') WHERE name = 'identified_by'", file);
    return s.step("cannot be read") && s.integer(0) == 1;
}

} // namespace

void SeriesStore::ensure_grading_tables() {
    if (!has_grading_tables(db_, file_)) {
        in_transaction(db_, file_, [&] { exec(db_, grading_schema, file_, "cannot be written"); });
        return;
    }
    if (!pages_say_identified_by(db_, file_))
        in_transaction(db_, file_, [&] {
            exec(db_, "ALTER TABLE pages ADD COLUMN identified_by TEXT NOT NULL DEFAULT ''", file_,
                 "cannot be written");
        });
}

// min() over no rows still yields one row, holding NULL, so the null test is what detects a store
// without sheets.
std::optional<int> SeriesStore::first_sheet() const {
    Statement q(db_, "SELECT min(variant) FROM sheets WHERE page = 1", file_);
    if (!q.step("cannot be read") || q.is_null(0))
        return std::nullopt;
    return static_cast<int>(q.integer(0));
}

std::optional<SheetLayout> SeriesStore::sheet_layout(int variant, int page) const {
    Statement q(db_, "SELECT layout FROM sheets WHERE variant = ? AND page = ?", file_);
    q.bind(1, static_cast<long long>(variant)).bind(2, static_cast<long long>(page));
    if (!q.step("cannot be read"))
        return std::nullopt;
    try {
        SheetLayout s = sheet_from_json(q.text(0));
        if (s.variant != variant)
            throw SheetJsonError("cannot be read (its layout is of variant " + std::to_string(s.variant) +
                                 ")");
        s.series = summary().id;
        return s;
    } catch (const SheetJsonError &e) {
        refuse(file_, "is damaged: the sheet of variant " + std::to_string(variant) + " " + e.what());
    }
}

void SeriesStore::put_page(const PageReading &page) {
    ensure_grading_tables();
    in_transaction(db_, file_, [&] {
        Statement scan(db_,
                       "INSERT INTO scans (hash, file) VALUES (?, ?) ON CONFLICT (hash) DO UPDATE SET "
                       "file = excluded.file",
                       file_);
        scan.bind(1, page.hash).bind(2, page.file).step();
        Statement id(db_, "SELECT id FROM scans WHERE hash = ?", file_);
        id.bind(1, page.hash);
        if (!id.step("cannot be read"))
            refuse(file_, "cannot be written: the scan " + page.file + " was not kept");
        const long long scan_id = id.integer(0);
        Statement clear(db_, "DELETE FROM readings WHERE scan = ? AND page = ?", file_);
        clear.bind(1, scan_id).bind(2, static_cast<long long>(page.page)).step();
        Statement put(
            db_,
            "INSERT OR REPLACE INTO pages (scan, page, variant, sheet_page, rotation, note, graded, "
            "boxes, identified_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            file_);
        put.bind(1, scan_id)
            .bind(2, static_cast<long long>(page.page))
            .bind(3, static_cast<long long>(page.variant))
            .bind(4, static_cast<long long>(page.sheet_page))
            .bind(5, static_cast<long long>(page.rotation))
            .bind(6, page.note)
            .bind(7, utc_now())
            .bind(8, static_cast<long long>(page.boxes.size()))
            .bind(9, page.identified_by)
            .step();
        Statement box(
            db_, "INSERT INTO readings (scan, page, task, option, darkness, state) VALUES (?, ?, ?, ?, ?, ?)",
            file_);
        for (const BoxReading &b : page.boxes) {
            box.bind(1, scan_id)
                .bind(2, static_cast<long long>(page.page))
                .bind(3, b.task)
                .bind(4, b.option)
                .bind(5, b.darkness)
                .bind(6, b.state)
                .step();
            box.reset();
        }
    });
}

std::vector<std::string> SeriesStore::graded_elsewhere(int variant, int sheet_page,
                                                       const std::string &hash) const {
    std::vector<std::string> files;
    if (!has_grading_tables(db_, file_))
        return files;
    Statement q(db_,
                "SELECT DISTINCT s.file FROM pages p JOIN scans s ON s.id = p.scan WHERE p.variant = ? AND "
                "p.sheet_page = ? AND s.hash <> ? ORDER BY s.file",
                file_);
    q.bind(1, static_cast<long long>(variant)).bind(2, static_cast<long long>(sheet_page)).bind(3, hash);
    while (q.step("cannot be read"))
        files.push_back(q.text(0));
    return files;
}

std::vector<SeriesStore::PageReading> SeriesStore::pages() const {
    std::vector<PageReading> out;
    if (!has_grading_tables(db_, file_))
        return out;
    const std::string pages_sql =
        std::string("SELECT p.scan, s.file, s.hash, p.page, p.variant, p.sheet_page, p.rotation, p.note, ") +
        (pages_say_identified_by(db_, file_) ? "p.identified_by" : "''") +
        " FROM pages p JOIN scans s ON s.id = p.scan ORDER BY s.file, p.page";
    Statement q(db_, pages_sql.c_str(), file_);
    Statement r(
        db_, "SELECT task, option, darkness, state FROM readings WHERE scan = ? AND page = ? ORDER BY rowid",
        file_);
    while (q.step("cannot be read")) {
        PageReading p;
        p.file = q.text(1);
        p.hash = q.text(2);
        p.page = static_cast<int>(q.integer(3));
        p.variant = static_cast<int>(q.integer(4));
        p.sheet_page = static_cast<int>(q.integer(5));
        p.rotation = static_cast<int>(q.integer(6));
        p.note = q.text(7);
        p.identified_by = q.text(8);
        r.bind(1, q.integer(0)).bind(2, static_cast<long long>(p.page));
        while (r.step("cannot be read"))
            p.boxes.push_back({r.text(0), r.text(1), sqlite3_column_double(r.raw(), 2), r.text(3)});
        r.reset();
        out.push_back(std::move(p));
    }
    return out;
}

void SeriesStore::set_correction(int variant, const std::string &task, const std::string &value) {
    ensure_grading_tables();
    in_transaction(db_, file_, [&] {
        Statement s(db_,
                    "INSERT OR REPLACE INTO corrections (variant, task, value, made) VALUES (?, ?, ?, ?)",
                    file_);
        s.bind(1, static_cast<long long>(variant)).bind(2, task).bind(3, value).bind(4, utc_now()).step();
    });
}

// Maps each corrected task to its value; a task without a correction has no entry. The primary key
// allows one row per task, so no entry is overwritten here.
std::map<std::string, std::string> SeriesStore::corrections(int variant) const {
    std::map<std::string, std::string> out;
    if (!has_grading_tables(db_, file_))
        return out;
    Statement q(db_, "SELECT task, value FROM corrections WHERE variant = ?", file_);
    q.bind(1, static_cast<long long>(variant));
    while (q.step("cannot be read"))
        out[q.text(0)] = q.text(1);
    return out;
}

} // namespace varitask
