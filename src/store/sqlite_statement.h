#pragma once
// The store's own thin layer over SQLite statements, shared by the files of the store.

#include "core/files.h"
#include "core/refused.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

namespace varitask::detail {

/// The time now, as the store writes it: "2026-12-25T03:10:00Z".
inline std::string utc_now() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // gmtime_r gives UTC, which the Z in the text promises, and fills a local struct instead of
    // shared storage.
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

[[noreturn]] inline void refuse(const std::filesystem::path &file, const std::string &why) {
    throw Refused("the series store " + shown(file) + " " + why);
}

/// A prepared statement, finalized when it goes.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql, const std::filesystem::path &file) : db_(db), file_(file) {
        // A throwing constructor skips the destructor, but SQLite leaves stmt_ null when preparing
        // fails, so nothing is left to finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail("cannot be read");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int i, const std::string &text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed.
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(int i, double value) {
        sqlite3_bind_double(stmt_, i, value);
        return *this;
    }
    // Cast other integers to long long: an int converts equally well to double, which makes the
    // call ambiguous.
    Statement &bind(int i, long long value) {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }

    /// One step; true while there is a row.
    bool step(const char *what = "cannot be written") {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(what);
        return false;
    }

    /// Ready to run again with new values.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    bool is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

    std::string text(int column) const {
        const unsigned char *t = sqlite3_column_text(stmt_, column);
        // The text ends at its first zero byte; NULL reads as an empty string, so use is_null to
        // tell them apart.
        return t == nullptr ? std::string() : std::string(reinterpret_cast<const char *>(t));
    }
    long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    sqlite3_stmt *raw() const { return stmt_; }

    [[noreturn]] void fail(const char *what) const {
        refuse(file_, std::string(what) + ": " + sqlite3_errmsg(db_));
    }

private:
    sqlite3 *db_;
    // A reference, so the path must outlive the statement.
    const std::filesystem::path &file_;
    sqlite3_stmt *stmt_ = nullptr;
};

inline void exec(sqlite3 *db, const char *sql, const std::filesystem::path &file, const char *what) {
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        refuse(file, std::string(what) + ": " + why);
    }
}

/// Runs `body` in one write transaction: all of it is stored, or (refused, or any other failure)
/// none of it. `what` says what cannot be done when BEGIN or COMMIT fails.
template <class Body>
void in_transaction(sqlite3 *db, const std::filesystem::path &file, Body body,
                    const char *what = "cannot be written") {
    exec(db, "BEGIN IMMEDIATE", file, what);
    try {
        body();
        exec(db, "COMMIT", file, what);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace varitask::detail
