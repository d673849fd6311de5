#include "store/series_store.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "sheets/sheet_json.h"
#include "variants/html_documents.h"

#include "store/sqlite_statement.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace varitask {
namespace {

using detail::exec;
using detail::in_transaction;
using detail::refuse;
using detail::Statement;
using detail::utc_now;

constexpr int application_id = 0x56545352; // "VTSR": a file this program made
constexpr int busy_timeout_ms = 10000;

// The series table holds a single row, which open checks. keyed, asked_values and asked_labels
// hold JSON arrays as text, and pdf_page stays NULL until set_sheets fills it. A change here needs
// a new store_schema_version, since open compares that number and not the tables.
const char *const schema = R"(
CREATE TABLE series (
    id TEXT NOT NULL, seed TEXT NOT NULL, request TEXT NOT NULL, date TEXT NOT NULL,
    created TEXT NOT NULL, first INTEGER NOT NULL, sheets TEXT NOT NULL DEFAULT '');
CREATE TABLE variants (
    number INTEGER PRIMARY KEY, tasks INTEGER NOT NULL, pictures REAL NOT NULL);
CREATE TABLE tasks (
    variant INTEGER NOT NULL REFERENCES variants(number), number INTEGER NOT NULL,
    block TEXT NOT NULL, block_task INTEGER NOT NULL, keyword TEXT NOT NULL, written INTEGER NOT NULL,
    question TEXT NOT NULL, expression TEXT NOT NULL, option_mode INTEGER NOT NULL, key TEXT NOT NULL,
    keyed TEXT NOT NULL, keyed_in_order INTEGER NOT NULL, asked_kind TEXT NOT NULL,
    asked_values TEXT NOT NULL, asked_precision TEXT NOT NULL, asked_labels TEXT NOT NULL,
    answer TEXT NOT NULL, shown_equation TEXT NOT NULL,
    PRIMARY KEY (variant, number));
CREATE TABLE sheets (
    variant INTEGER NOT NULL, page INTEGER NOT NULL, pdf_page INTEGER, layout TEXT NOT NULL,
    PRIMARY KEY (variant, page));
CREATE TABLE options (
    variant INTEGER NOT NULL, task INTEGER NOT NULL, position INTEGER NOT NULL, text TEXT NOT NULL,
    PRIMARY KEY (variant, task, position));
)";

// The option line behind each option. A table apart, so that a store written before it was kept
// reads as it did (its options then have no rule) and a continued one gains it.
const char *const rules_schema = R"(
CREATE TABLE IF NOT EXISTS option_rules (
    variant INTEGER NOT NULL, task INTEGER NOT NULL, position INTEGER NOT NULL, rule TEXT NOT NULL,
    PRIMARY KEY (variant, task, position));
)";

long long pragma(sqlite3 *db, const char *name, const std::filesystem::path &file) {
    std::string sql = std::string("PRAGMA ") + name;
    Statement s(db, sql.c_str(), file);
    return s.step("cannot be read") ? s.integer(0) : 0;
}

// These names are stored in asked_kind and come back unchanged from tasks(), so renaming one makes
// older stores disagree with newer ones.
const char *kind_name(AskedAnswer::Kind kind) {
    switch (kind) {
    case AskedAnswer::Kind::value:
        return "value";
    case AskedAnswer::Kind::ordered:
        return "ordered";
    case AskedAnswer::Kind::any_order:
        return "any_order";
    case AskedAnswer::Kind::pair:
        return "pair";
    case AskedAnswer::Kind::pairs:
        return "pairs";
    case AskedAnswer::Kind::no_solution:
        return "no_solution";
    case AskedAnswer::Kind::any_number:
        return "any_number";
    case AskedAnswer::Kind::text:
        return "text";
    }
    return "text";
}

std::string precision_name(const AskedAnswer &a) {
    switch (a.precision) {
    case Precision::whole:
        return "whole";
    case Precision::decimals:
        return "decimals:" + std::to_string(a.decimals);
    case Precision::cut5:
        return "cut5";
    case Precision::any:
        return "any";
    }
    return "any";
}

/// A text of the program (windows-1251) as the store keeps it.
std::string utf8(const std::string &cp1251) {
    return to_utf8(cp1251);
}

/// Why a store could not be read, for a failure of the disk or of the folder rather than of the
/// file: a read-only folder (the store keeps its journal beside it), a full disk, an I/O error.
/// Anything else is damage.
std::string storage_fault(sqlite3 *db, const std::filesystem::path &file) {
    int code = sqlite3_extended_errcode(db) & 0xff;
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    if (code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_PERM) {
        if (::access(folder.c_str(), W_OK) != 0 || ::access(file.c_str(), W_OK) != 0)
            return "cannot be read: it or its folder is read-only, and a store is read with its journal "
                   "beside "
                   "it (copy it to a folder that can be written): ";
        return "cannot be opened: ";
    }
    if (code == SQLITE_FULL)
        return "cannot be read now: the disk is full: ";
    if (code == SQLITE_IOERR || code == SQLITE_NOMEM || code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return "cannot be read now: ";
    return "is not a series store or is damaged: ";
}

sqlite3 *open_db(const std::filesystem::path &file, int flags) {
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, and the message lives in it, so the text is
        // copied before the handle is closed. Closing null does nothing.
        std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        refuse(file, "cannot be opened: " + why);
    }
    sqlite3_busy_timeout(db, busy_timeout_ms);
    // In WAL mode this keeps the store whole through any crash; a power cut may lose the last
    // variants written, never the store.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_extended_result_codes(db, 1);
    return db;
}

} // namespace

// The result is compared and hashed byte for byte, so changing a field or its format makes
// existing stores refuse to continue and gives series new ids. It is repeatable because the
// library sorts object keys. Seed and first number are left out; plan_store handles them
// separately.
std::string request_json(const PressRequest &request) {
    nlohmann::json blocks = nlohmann::json::array();
    for (const ProjectBlock &b : request.blocks) {
        nlohmann::json tasks = nlohmann::json::array();
        // Flags by position become 1-based task numbers: selected {true, false, true} gives [1,
        // 3].
        for (std::size_t t = 0; t < b.selected.size(); ++t)
            if (b.selected[t])
                tasks.push_back(t + 1);
        blocks.push_back({{"path", utf8(b.path)}, {"tasks", tasks}, {"one_of", b.one_of}});
    }
    nlohmann::json j = {{"blocks", blocks},
                        {"date", utf8(request.date)},
                        {"no_options", request.no_options},
                        {"answers_apart", request.answers_apart}};
    return j.dump();
}

std::string series_id(const PressRequest &request, std::uint64_t seed) {
    // FNV-1a over the request and the seed, then mixed: a short id that tells series apart.
    std::uint64_t h = 1469598103934665603ULL;
    // The cast keeps bytes from 0x80 up, as in Cyrillic UTF-8, from being sign-extended where char
    // is signed, which would make ids differ between platforms.
    for (char c : request_json(request) + "/" + std::to_string(seed))
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    // The id uses only the low 40 bits of h, so the high bits are folded down into them first.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    // 32 characters, so five bits pick one: 0 gives '2', 8 gives 'A', 31 gives 'Z'. Eight rounds
    // use 40 bits, lowest first.
    static const char alphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::string id;
    for (int i = 0; i < 8; ++i, h >>= 5)
        id += alphabet[h & 31];
    return id;
}

namespace detail {

/// The inserts of one variant, prepared once for a store's whole press.
struct AddStatements {
    AddStatements(sqlite3 *db, const std::filesystem::path &file)
        : variant(db, "INSERT INTO variants (number, tasks, pictures) VALUES (?, ?, ?)", file),
          task(db,
               "INSERT INTO tasks (variant, number, block, block_task, keyword, written, question, "
               "expression, option_mode, key, keyed, keyed_in_order, asked_kind, asked_values, "
               "asked_precision, asked_labels, answer, shown_equation) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               file),
          option(db, "INSERT INTO options (variant, task, position, text) VALUES (?, ?, ?, ?)", file),
          rule(db, "INSERT INTO option_rules (variant, task, position, rule) VALUES (?, ?, ?, ?)", file) {}

    Statement variant, task, option, rule;
    std::optional<Statement> sheet; // at the first variant with an answer sheet
};

} // namespace detail

SeriesStore::SeriesStore(std::filesystem::path file, sqlite3 *db) : file_(std::move(file)), db_(db) {}

SeriesStore::SeriesStore(SeriesStore &&other) noexcept : series_id_(std::move(other.series_id_)) {
    other.adding_.reset();
    file_ = std::move(other.file_);
    db_ = std::exchange(other.db_, nullptr);
}

SeriesStore &SeriesStore::operator=(SeriesStore &&other) noexcept {
    if (this != &other) {
        adding_.reset();
        other.adding_.reset();
        sqlite3_close(db_);
        file_ = std::move(other.file_);
        db_ = std::exchange(other.db_, nullptr);
        series_id_ = std::move(other.series_id_);
    }
    return *this;
}

SeriesStore::~SeriesStore() {
    adding_.reset(); // a statement left unfinalized keeps the database open
    sqlite3_close(db_);
}

SeriesStore SeriesStore::open(const std::filesystem::path &file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        refuse(file, std::filesystem::exists(file, ec) ? "is not a file" : "does not exist");
    SeriesStore store(file, open_db(file, SQLITE_OPEN_READWRITE));
    sqlite3 *db = store.db_;
    // A file that is no database, or a damaged one, fails on its first read.
    char *message = nullptr;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        refuse(file, storage_fault(db, file) + why);
    }
    if (pragma(db, "application_id", file) != application_id)
        refuse(file, "is not a series store of this program");
    long long version = pragma(db, "user_version", file);
    if (version != store_schema_version)
        refuse(file, "has schema version " + std::to_string(version) + "; this program reads version " +
                         std::to_string(store_schema_version) +
                         (version > store_schema_version ? " (the store was made by a newer program)" : ""));
    Statement check(db, "PRAGMA quick_check", file);
    bool checked = false;
    try {
        checked = check.step("cannot be read");
    } catch (const Refused &) {
        refuse(file, storage_fault(db, file) + sqlite3_errmsg(db));
    }
    if (checked && check.text(0) != "ok")
        refuse(file, "is damaged: " + check.text(0));
    Statement series(db, "SELECT count(*) FROM series", file);
    if (!series.step("cannot be read") || series.integer(0) != 1)
        refuse(file, "is damaged: it holds no series");
    return store;
}

SeriesStore SeriesStore::create(const std::filesystem::path &file, const PressRequest &request,
                                std::uint64_t seed, const Variant *first, bool with_sheet) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec) || std::filesystem::is_symlink(file, ec))
        refuse(file, "exists already");
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int lock = ::mkstemp(temp.data());
    if (lock < 0)
        refuse(file, std::string("cannot be created: ") + std::strerror(errno));
    give_new_file_mode(lock);
    // Held while the store is made: the next press clears the temporary file only when no press
    // holds it.
    ::flock(lock, LOCK_EX | LOCK_NB);
    auto drop = [&] {
        for (const char *end : {"", "-journal"})
            std::remove((temp + end).c_str());
        ::close(lock);
    };
    try {
        {
            SeriesStore made(temp, open_db(temp, SQLITE_OPEN_READWRITE));
            sqlite3 *db = made.db_;
            exec(db, "PRAGMA synchronous = FULL", temp, "cannot be created");
            exec(db, "BEGIN IMMEDIATE", temp, "cannot be created");
            exec(db, schema, temp, "cannot be created");
            exec(db, ("PRAGMA application_id = " + std::to_string(application_id)).c_str(), temp,
                 "cannot be created");
            exec(db, ("PRAGMA user_version = " + std::to_string(store_schema_version)).c_str(), temp,
                 "cannot be created");
            Statement insert(
                db, "INSERT INTO series (id, seed, request, date, created, first) VALUES (?, ?, ?, ?, ?, ?)",
                made.file_);
            insert.bind(1, series_id(request, seed))
                .bind(2, std::to_string(seed))
                .bind(3, request_json(request))
                .bind(4, utf8(request.date))
                .bind(5, utc_now())
                .bind(6, static_cast<long long>(request.first))
                .step();
            exec(db, "COMMIT", temp, "cannot be created");
            if (first != nullptr)
                made.add(*first, with_sheet);
        } // closed: every byte of it is in the one file
        if (::fsync(lock) != 0)
            refuse(file, std::string("cannot be created: ") + std::strerror(errno));
        // Put in place only where no file stands (another press may have made the store meanwhile).
        if (::link(temp.c_str(), file.c_str()) != 0) {
            int error = errno;
            refuse(file, error == EEXIST ? "exists already: another press made it meanwhile"
                                         : std::string("cannot be created: ") + std::strerror(error));
        }
        std::remove(temp.c_str());
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    } catch (const Refused &refused) {
        drop();
        std::string why = refused.what();
        // The messages name the file the teacher gave, not its temporary name.
        for (std::size_t at; (at = why.find(temp)) != std::string::npos;)
            why.replace(at, temp.size(), shown(file));
        throw Refused(why);
    }
    ::close(lock);
    SeriesStore store(file, open_db(file, SQLITE_OPEN_READWRITE));
    exec(store.db_, "PRAGMA journal_mode = WAL", file, "cannot be written");
    return store;
}

SeriesStore::Summary SeriesStore::summary() const {
    Summary s;
    Statement series(db_, "SELECT id, seed, request, date, created, sheets FROM series", file_);
    if (series.step("cannot be read")) {
        s.id = series.text(0);
        // A store edited by hand or damaged may hold anything here: refused, not a crash.
        const std::string seed = series.text(1);
        if (seed.empty() || seed.size() > 20 || seed.find_first_not_of("0123456789") != std::string::npos)
            refuse(file_, "is damaged: its series seed \"" + seed.substr(0, 40) + "\" is not a whole number");
        try {
            s.seed = std::stoull(seed);
        } catch (const std::out_of_range &) {
            refuse(file_, "is damaged: its series seed " + seed + " is out of range");
        }
        s.request = series.text(2);
        s.date = series.text(3);
        s.created = series.text(4);
        s.sheets = series.text(5);
    }
    Statement variants(
        db_, "SELECT count(*), coalesce(min(number), 0), coalesce(max(number), 0) FROM variants", file_);
    if (variants.step("cannot be read")) {
        s.variants = static_cast<int>(variants.integer(0));
        s.first = variant_number(variants, 1);
        s.last = variant_number(variants, 2);
    }
    Statement tasks(db_, "SELECT count(*) FROM tasks WHERE written = 1", file_);
    if (tasks.step("cannot be read"))
        s.tasks = static_cast<int>(tasks.integer(0));
    return s;
}

double SeriesStore::pictures_counted() const {
    // Statement has no reader for doubles, so the REAL sum is taken from the raw handle. The sum
    // of no rows is NULL, hence the coalesce.
    Statement s(db_, "SELECT coalesce(sum(pictures), 0) FROM variants", file_);
    return s.step("cannot be read") ? sqlite3_column_double(s.raw(), 0) : 0;
}

int SeriesStore::variant_number(const detail::Statement &s, int column) const {
    // A variant's number is a whole number of an int, and one more must be one too.
    if (sqlite3_column_type(s.raw(), column) != SQLITE_INTEGER || s.integer(column) < 0 ||
        s.integer(column) >= std::numeric_limits<int>::max())
        refuse(file_,
               "is damaged: a variant number \"" + s.text(column).substr(0, 40) + "\" is out of range");
    return static_cast<int>(s.integer(column));
}

int SeriesStore::next_variant() const {
    Statement s(db_, "SELECT (SELECT max(number) FROM variants), (SELECT first FROM series)", file_);
    if (!s.step("cannot be read"))
        return 1;
    if (s.is_null(0))
        return variant_number(s, 1);
    return variant_number(s, 0) + 1;
}

void SeriesStore::add(const Variant &v, bool with_sheet) {
    if (with_sheet && series_id_.empty())
        series_id_ = summary().id;
    try {
        in_transaction(db_, file_, [&] { add_variant(v, with_sheet); });
    } catch (...) {
        adding_.reset(); // prepared again, with the schema, by the next add
        throw;
    }
}

void SeriesStore::add_variant(const Variant &v, bool with_sheet) {
    if (!adding_) {
        exec(db_, rules_schema, file_, "cannot be written");
        adding_ = std::make_unique<detail::AddStatements>(db_, file_);
    }
    Statement &variant = adding_->variant, &task = adding_->task, &option = adding_->option,
              &rule = adding_->rule;
    variant.bind(1, static_cast<long long>(v.nom_file))
        .bind(2, static_cast<long long>(v.tasks.size()))
        .bind(3, v.pictures_counted)
        .step();
    variant.reset();
    for (const VariantTask &t : v.tasks) {
        nlohmann::json keyed = nlohmann::json::array(), values = nlohmann::json::array(),
                       labels = nlohmann::json::array();
        for (std::size_t k : t.keyed_options)
            keyed.push_back(k);
        for (const Exact &e : t.asked.values)
            values.push_back({{"text", utf8(e.text)}, {"value", e.value}});
        for (const std::string &l : t.asked.labels)
            labels.push_back(utf8(l));
        task.bind(1, static_cast<long long>(v.nom_file))
            .bind(2, static_cast<long long>(t.number))
            .bind(3, utf8(t.block_path))
            .bind(4, static_cast<long long>(t.task))
            .bind(5, t.keyword)
            .bind(6, static_cast<long long>(t.written))
            .bind(7, utf8(t.question))
            .bind(8, utf8(t.expression))
            .bind(9, static_cast<long long>(t.option_mode))
            .bind(10, utf8(t.key))
            .bind(11, keyed.dump())
            .bind(12, static_cast<long long>(t.keyed_in_order))
            .bind(13, std::string(kind_name(t.asked.kind)))
            .bind(14, values.dump())
            .bind(15, precision_name(t.asked))
            .bind(16, labels.dump())
            .bind(17, t.written ? utf8(asked_answer_text(t.asked)) : std::string())
            .bind(18, utf8(t.shown_equation));
        task.step();
        for (std::size_t p = 0; p < t.options.size(); ++p) {
            option.bind(1, static_cast<long long>(v.nom_file))
                .bind(2, static_cast<long long>(t.number))
                .bind(3, static_cast<long long>(p + 1))
                .bind(4, utf8(t.options[p]));
            option.step();
            option.reset();
            if (p < t.option_rules.size()) {
                rule.bind(1, static_cast<long long>(v.nom_file))
                    .bind(2, static_cast<long long>(t.number))
                    .bind(3, static_cast<long long>(p + 1))
                    .bind(4, utf8(t.option_rules[p]));
                rule.step();
                rule.reset();
            }
        }
        task.reset();
    }
    if (with_sheet) {
        if (!adding_->sheet)
            adding_->sheet.emplace(db_, "INSERT INTO sheets (variant, page, layout) VALUES (?, ?, ?)", file_);
        Statement &sheet = *adding_->sheet;
        SheetLayout layout = answer_sheet_layout(v, series_id_);
        sheet.bind(1, static_cast<long long>(v.nom_file))
            .bind(2, static_cast<long long>(layout.page))
            .bind(3, sheet_json(layout))
            .step();
        sheet.reset();
    }
}

namespace {

/// The number of the first numbered picture a text names ("ImageF/www 12.bmp" gives 12).
std::optional<double> first_picture(const std::string &text) {
    static const std::string prefix = "ImageF/www";
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        std::size_t from = at + prefix.size(), end = text.find(".bmp", from);
        if (end == std::string::npos)
            return std::nullopt;
        std::string number = text.substr(from, end - from);
        std::size_t lead = number.find_first_not_of(' ');
        if (lead != std::string::npos && number.size() - lead <= 15 &&
            number.find_first_not_of("0123456789", lead) == std::string::npos)
            return std::stod(number.substr(lead));
    }
    return std::nullopt;
}

} // namespace

void SeriesStore::match_stored(Variant &v) const {
    const long long number = static_cast<long long>(v.nom_file);
    Statement s(db_, "SELECT number, question, expression, key FROM tasks WHERE variant = ? ORDER BY number",
                file_);
    s.bind(1, number);
    struct Stored {
        long long number;
        std::string question, expression, key;
    };
    std::vector<Stored> stored;
    std::string stored_text;
    while (s.step("cannot be read")) {
        stored.push_back({s.integer(0), s.text(1), s.text(2), s.text(3)});
        stored_text += stored.back().question + stored.back().expression + stored.back().key;
    }
    const std::string variant = "variant " + std::to_string(number);
    if (stored.empty())
        refuse(file_, "holds no " + variant + " of its series");
    // The stored variant's pictures were numbered behind those written before it.
    std::string built_text;
    for (const VariantTask &t : v.tasks)
        built_text += utf8(t.question) + utf8(t.expression) + utf8(t.key);
    std::optional<double> was = first_picture(stored_text), is = first_picture(built_text);
    if (was && is)
        renumber_pictures(v, *was - *is);
    bool same = stored.size() == v.tasks.size();
    for (std::size_t i = 0; same && i < stored.size(); ++i) {
        const VariantTask &t = v.tasks[i];
        same = stored[i].number == t.number && stored[i].question == utf8(t.question) &&
               stored[i].expression == utf8(t.expression) && stored[i].key == utf8(t.key);
    }
    if (!same)
        refuse(file_, "holds another " + variant +
                          " than its seed builds now: a block file of the series has changed since. The "
                          "series' files are left as they are; build the changed series into a new store");
}

bool SeriesStore::has_sheets() const {
    Statement s(db_, "SELECT count(*) FROM sheets", file_);
    return s.step("cannot be read") && s.integer(0) > 0;
}

void SeriesStore::set_sheets(const std::filesystem::path &pdf, const std::map<int, int> &pdf_pages) {
    in_transaction(db_, file_, [&] {
        Statement s(db_, "UPDATE series SET sheets = ?", file_);
        s.bind(1, pdf.string()).step();
        Statement page(db_, "UPDATE sheets SET pdf_page = ? WHERE variant = ? AND page = 1", file_);
        for (const auto &[variant, pdf_page] : pdf_pages) {
            page.bind(1, static_cast<long long>(pdf_page)).bind(2, static_cast<long long>(variant)).step();
            page.reset();
        }
    });
}

std::string SeriesStore::sheets_json() const {
    Summary s = summary();
    nlohmann::json sheets = nlohmann::json::array();
    Statement q(db_, "SELECT layout, pdf_page, variant FROM sheets ORDER BY variant, page", file_);
    while (q.step("cannot be read")) {
        const long long variant = q.integer(2);
        const std::string which = "the sheet of variant " + std::to_string(variant);
        if (variant < 0 || variant > std::numeric_limits<int>::max())
            refuse(file_, "is damaged: " + which + " cannot be read (its variant number is out of range)");
        try {
            SheetLayout layout = sheet_from_json(q.text(0));
            if (layout.variant != variant)
                throw SheetJsonError("cannot be read (its layout is of variant " +
                                     std::to_string(layout.variant) + ")");
        } catch (const SheetJsonError &e) {
            refuse(file_, "is damaged: " + which + " " + e.what());
        }
        nlohmann::json sheet = nlohmann::json::parse(q.text(0));
        if (!q.is_null(1)) {
            if (sqlite3_column_type(q.raw(), 1) != SQLITE_INTEGER || q.integer(1) < 1 ||
                q.integer(1) > 10000000)
                refuse(file_, "is damaged: " + which + " has no page number of its PDF");
            sheet["pdf_page"] = q.integer(1);
            sheet["pdf"] = s.sheets; // the file the page is in
        }
        sheets.push_back(std::move(sheet));
    }
    SheetLayout a4;
    nlohmann::json out = {{"series", s.id},
                          {"pdf", s.sheets},
                          {"page_size_pt", {a4.width_pt, a4.height_pt}},
                          {"sheets", sheets}};
    // A path is kept as the file system gave it; bytes that are no UTF-8 are shown as U+FFFD.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<SeriesStore::Task> SeriesStore::tasks(int variant) const {
    std::vector<Task> out;
    Statement s(
        db_,
        "SELECT number, block, block_task, keyword, option_mode, keyed, keyed_in_order, key, asked_kind, "
        "answer FROM tasks WHERE variant = ? AND written = 1 ORDER BY number",
        file_);
    s.bind(1, static_cast<long long>(variant));
    Statement o(db_, "SELECT text FROM options WHERE variant = ? AND task = ? ORDER BY position", file_);
    std::optional<Statement> r;
    {
        Statement has(
            db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'option_rules'", file_);
        if (has.step("cannot be read") && has.integer(0) == 1)
            r.emplace(db_, "SELECT rule FROM option_rules WHERE variant = ? AND task = ? ORDER BY position",
                      file_);
    }
    while (s.step("cannot be read")) {
        Task t;
        t.number = static_cast<int>(s.integer(0));
        t.block = s.text(1);
        t.block_task = static_cast<int>(s.integer(2));
        t.keyword = s.text(3);
        t.option_mode = static_cast<OptionMode>(s.integer(4));
        nlohmann::json keyed = nlohmann::json::parse(s.text(5), nullptr, false);
        if (!keyed.is_array())
            refuse(file_, "is damaged: the key of task " + std::to_string(t.number) + " of variant " +
                              std::to_string(variant) + " is not a list");
        for (const auto &k : keyed) {
            if (!k.is_number_integer() || k.get<long long>() < 0 || k.get<long long>() >= 26)
                refuse(file_, "is damaged: the key of task " + std::to_string(t.number) + " of variant " +
                                  std::to_string(variant) + " names no option");
            t.keyed.push_back(k.get<int>());
        }
        t.keyed_in_order = s.integer(6) != 0;
        t.key = s.text(7);
        t.asked_kind = s.text(8);
        t.answer = s.text(9);
        o.bind(1, static_cast<long long>(variant)).bind(2, static_cast<long long>(t.number));
        while (o.step("cannot be read"))
            t.options.push_back(o.text(0));
        o.reset();
        if (r) {
            r->bind(1, static_cast<long long>(variant)).bind(2, static_cast<long long>(t.number));
            while (r->step("cannot be read"))
                t.option_rules.push_back(r->text(0));
            r->reset();
            if (t.option_rules.size() != t.options.size())
                t.option_rules.clear();
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Creates no store and adds no rows. For a new store the arguments win over the request: without
// start, request.first = 5 makes the plan begin at 5, and without a seed in either place it uses
// 0.
StorePlan plan_store(const std::filesystem::path &file, const PressRequest &request, std::optional<int> start,
                     std::optional<std::uint64_t> seed) {
    StorePlan plan;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
        if (!std::filesystem::is_directory(folder, ec))
            refuse(file, "cannot be created: the folder " + shown(folder) + " does not exist");
        plan.first = start.value_or(request.first);
        plan.seed = seed.value_or(request.seed.value_or(0));
        return plan;
    }
    SeriesStore store = SeriesStore::open(file);
    SeriesStore::Summary s = store.summary();
    plan.exists = true;
    if (s.request != request_json(request))
        refuse(file, "holds another series (other blocks, tasks, date or flags): a store continues only the "
                     "series it was made for");
    if (seed && *seed != s.seed)
        refuse(file, "holds the series of seed " + std::to_string(s.seed) + ", not " + std::to_string(*seed));
    plan.seed = s.seed;
    plan.first = store.next_variant();
    plan.pictures = store.pictures_counted();
    // With variants 1 to 30 stored, plan.first is 31, so a start of 31 passes and any other is
    // refused.
    if (start && *start != plan.first)
        refuse(file,
               "continues at variant " + std::to_string(plan.first) + ", not " + std::to_string(*start));
    return plan;
}

StoreSink::StoreSink(std::filesystem::path file, PressRequest request, std::uint64_t seed, bool exists,
                     bool sheets)
    : file_(std::move(file)), request_(std::move(request)), seed_(seed), existed_(exists), sheets_(sheets) {
    if (!existed_)
        return;
    // One press at a time continues a series: the other is refused, not left to number the same
    // variants.
    lock_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(lock_);
        lock_ = -1;
        refuse(file_, "is being continued by another press now: run this one when it ends");
    }
    store_.emplace(SeriesStore::open(file_));
    const int next = store_->next_variant();
    if (next != request_.first) {
        store_.reset();
        if (lock_ >= 0)
            ::close(lock_);
        lock_ = -1;
        refuse(file_, "was continued by another press meanwhile: it continues at variant " +
                          std::to_string(next) + " now; run this press again");
    }
}

StoreSink::~StoreSink() {
    if (lock_ >= 0)
        ::close(lock_);
    if (existed_ || added_ > 0 || !store_)
        return;
    // A new store that got no variant is not left behind.
    store_.reset();
    std::error_code ec;
    for (const char *end : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file_.string() + end, ec);
}

void StoreSink::add(const Variant &v) {
    if (!store_)
        store_.emplace(SeriesStore::create(file_, request_, seed_, &v, sheets_));
    else
        store_->add(v, sheets_);
    ++added_;
}

std::vector<std::filesystem::path> StoreSink::commit() {
    // The variants were committed one by one in add, so this writes nothing and only names the
    // file, if there is a store.
    if (!store_)
        return {};
    return {file_};
}

void StoreSink::set_sheets(const std::filesystem::path &pdf, const std::map<int, int> &pdf_pages) {
    if (store_)
        store_->set_sheets(pdf, pdf_pages);
}

} // namespace varitask
