// Settings of a series that outlive one run (the mark scale): a small table made the first time
// one is set, so that a store without it reads as before.
#include "store/series_store.h"
#include "store/sqlite_statement.h"

namespace varitask {
namespace {

using detail::exec;
using detail::in_transaction;
using detail::Statement;

bool has_settings(sqlite3 *db, const std::filesystem::path &file) {
    Statement s(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'", file);
    return s.step("cannot be read") && s.integer(0) == 1;
}

} // namespace

std::optional<std::string> SeriesStore::setting(const std::string &name) const {
    if (!has_settings(db_, file_))
        return std::nullopt;
    Statement q(db_, "SELECT value FROM settings WHERE name = ?", file_);
    q.bind(1, name);
    if (!q.step("cannot be read"))
        return std::nullopt;
    return q.text(0);
}

void SeriesStore::set_setting(const std::string &name, const std::string &value) {
    in_transaction(db_, file_, [&] {
        exec(db_, "CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)", file_,
             "cannot be written");
        Statement s(db_,
                    "INSERT INTO settings (name, value) VALUES (?, ?) "
                    "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                    file_);
        s.bind(1, name).bind(2, value).step();
    });
}

} // namespace varitask
