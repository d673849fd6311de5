#pragma once

#include "sheets/sheet_layout.h"
#include "tasks/press_request.h"
#include "variants/series_sink.h"
#include "variants/variant.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
namespace varitask::detail {
class Statement;
struct AddStatements;
} // namespace varitask::detail

namespace varitask {

/// The version of the store's schema this program writes and reads (PRAGMA user_version).
inline constexpr int store_schema_version = 1;

/// A series store FILE.vtseries, an SQLite database: the request and series seed, every variant's
/// typed tasks (question, options, key, the asked answer), and where its sheets are. Written one
/// transaction per variant, in WAL mode; another run on the same store waits for its turn (busy
/// timeout) instead of failing or corrupting it.
class SeriesStore {
public:
    /// What a store says of its series.
    struct Summary {
        std::string id;          ///< the short id printed on the sheets
        std::uint64_t seed = 0;  ///< the series seed
        std::string request;     ///< the request as JSON (blocks, selections, date, flags)
        std::string date;        ///< the titles' date (UTF-8)
        std::string created;     ///< when the store was made (UTC, ISO 8601)
        int variants = 0;        ///< variants stored
        int first = 0, last = 0; ///< their numbers
        int tasks = 0;           ///< tasks stored, over all variants
        std::string sheets;      ///< the PDF that holds the series' sheets, empty when none
    };

    /// Opens an existing store; refused, naming the file, when it is missing, not a store of this
    /// program, of another schema version, damaged, or locked for longer than the busy timeout.
    static SeriesStore open(const std::filesystem::path &file);

    /// Creates a new store for the series (the file must not exist), with its first variant when
    /// one is given; refused, naming the file, when it cannot be created. The store is made under a
    /// temporary name beside its place and put there only once its schema (and first variant) is
    /// committed, so that a creation cut short (a kill, a full disk) leaves no store half made; the
    /// temporary file is cleared by the next press that names the store.
    static SeriesStore create(const std::filesystem::path &file, const PressRequest &request,
                              std::uint64_t seed, const Variant *first = nullptr, bool with_sheet = false);

    SeriesStore(SeriesStore &&other) noexcept;
    SeriesStore &operator=(SeriesStore &&other) noexcept;
    ~SeriesStore();

    Summary summary() const;

    /// The formula pictures the stored variants numbered (www N.bmp): the next ones follow them.
    double pictures_counted() const;

    /// The number the next variant of the series takes (one after the last stored, or the
    /// request's first when none is stored).
    int next_variant() const;

    /// Stores one variant and its tasks (with its answer sheet's layout when it has one) in one
    /// transaction; refused, naming the file, when it cannot be written or the variant is stored
    /// already.
    void add(const Variant &v, bool with_sheet = false);

    /// A variant built again from the series seed, as an earlier press handed it on: its
    /// pictures numbered as the stored variant's are, then held against what is stored of it.
    /// Refused, naming the store and the variant, when it is not the stored one (a block file
    /// changed since), so that no file of the series is written from anything else.
    void match_stored(Variant &v) const;

    /// True when the stored variants have answer sheets (false for a store of no variant).
    bool has_sheets() const;

    /// Records the PDF that holds the series' sheets and the page of each variant's sheet in it.
    void set_sheets(const std::filesystem::path &pdf, const std::map<int, int> &pdf_pages = {});

    /// Every sheet's layout: {"series", "pdf", "page_size_pt", "sheets": [{"variant", "page",
    /// "pdf_page", "corner_marks_pt", "qr_pt", "boxes", "pupil_boxes", "write_in", "key"}]}.
    std::string sheets_json() const;

    /// The stored tasks of a variant, as far as a reader of the store needs them.
    struct Task {
        int number = 0;
        std::string block; ///< the block file (UTF-8)
        int block_task = 0;
        std::string keyword;
        OptionMode option_mode = OptionMode::one_letter;
        std::vector<std::string> options; ///< UTF-8, in list order
        /// The option line behind each option ("пр", "a", a fixed text; UTF-8); empty for a store
        /// written before the rules were kept.
        std::vector<std::string> option_rules;
        std::vector<int> keyed; ///< 0-based option indices, in key order
        bool keyed_in_order = false;
        std::string key;        ///< the key entry as the documents write it (UTF-8)
        std::string asked_kind; ///< "value", "ordered", "pair", "pairs", ...
        std::string answer;     ///< the asked answer as key text (UTF-8)
    };
    std::vector<Task> tasks(int variant) const;

    // Grading: scans, the readings of their pages, and the teacher's corrections. The tables are
    // added to a store the first time it is graded (ensure_grading_tables).

    /// Makes the grading tables when the store has none yet (one transaction).
    void ensure_grading_tables();

    /// The first variant that has a sheet (its first page), if any.
    std::optional<int> first_sheet() const;

    /// The layout of a variant's sheet as the press stored it; none when the variant has no sheet.
    std::optional<SheetLayout> sheet_layout(int variant, int page) const;

    /// One box as read from a page: `task` is the task's number or "pupil", `option` the box's
    /// name ("A", "1:B", "верно", or "COLUMN:DIGIT" for the pupil's number).
    struct BoxReading {
        std::string task;
        std::string option;
        double darkness = 0;
        std::string state; ///< "ticked", "blank" or "flagged"
    };

    /// A page of a scan that was recognised as a sheet of this series, with every box of it.
    struct PageReading {
        std::string file; ///< the scan as named on the command line (UTF-8)
        std::string hash; ///< the content hash of the scan file
        int page = 1;     ///< the page within the scan, 1-based
        int variant = 0;
        int sheet_page = 1; ///< the sheet's page within the variant
        int rotation = 0;   ///< how the page lay in the scan: 0, 90, 180, 270 degrees
        std::string note;   ///< why the page needs review beyond its boxes (empty when none)
        /// What named the sheet's variant: "QR", "second code" or "assigned" (by the teacher);
        /// empty for pages stored before this was kept.
        std::string identified_by;
        std::vector<BoxReading> boxes;
    };

    /// Stores a page's readings in one transaction: those of an earlier grading of the same scan
    /// (same content hash, same page) are replaced, never duplicated. Refused, naming the file,
    /// when it cannot be written; the store is then as it was.
    void put_page(const PageReading &page);

    /// Scans other than the one of `hash` that hold a page of this variant's sheet (their files).
    std::vector<std::string> graded_elsewhere(int variant, int sheet_page, const std::string &hash) const;

    /// Every stored page with its readings, in the order of scan file and page.
    std::vector<PageReading> pages() const;

    /// A teacher's correction: for variant `variant`, `task` (a task's number or "pupil") is
    /// `value`. Kept apart from the readings, so that grading the scans again keeps it.
    void set_correction(int variant, const std::string &task, const std::string &value);

    /// The corrections of a variant: task → value.
    std::map<std::string, std::string> corrections(int variant) const;

    /// A setting of the series kept in the store ("marks": the mark scale), if it is set.
    std::optional<std::string> setting(const std::string &name) const;
    /// Keeps a setting (one transaction); refused, naming the file, when it cannot be written.
    void set_setting(const std::string &name, const std::string &value);

    const std::filesystem::path &file() const { return file_; }

private:
    SeriesStore(std::filesystem::path file, sqlite3 *db);
    /// A variant number read from a column; refused as damage when it is no number of a variant.
    int variant_number(const detail::Statement &s, int column) const;
    void add_variant(const Variant &v, bool with_sheet); // inside add()'s transaction

    std::filesystem::path file_;
    sqlite3 *db_ = nullptr;
    std::string series_id_; // read once a sheet needs it
    /// The statements add() runs, prepared at the first variant added; they go before the
    /// database closes, and with a move (they name the store's file as it was).
    std::unique_ptr<detail::AddStatements> adding_;
};

/// The request as the store keeps it: what makes two presses the same series (blocks with their
/// selections and one-of flags, date, no options, answers apart). JSON, UTF-8.
std::string request_json(const PressRequest &request);

/// The short id of a series (8 characters, no 0/O or 1/I to misread): the same request and seed
/// give the same id, so a series built again is the same series.
std::string series_id(const PressRequest &request, std::uint64_t seed);

/// A press into a store: how the request continues what the store holds. A new store starts the
/// series at the request's first number; an existing one continues it at its next number with its
/// own seed, and only with the same request (refused otherwise, naming what differs). `start` and
/// `seed` are what the command line was given, if anything.
struct StorePlan {
    bool exists = false;
    int first = 1;
    std::uint64_t seed = 0;
    double pictures = 0; ///< formula pictures the stored variants numbered
};
StorePlan plan_store(const std::filesystem::path &file, const PressRequest &request, std::optional<int> start,
                     std::optional<std::uint64_t> seed);

/// The store as a sink of the press: each variant in a transaction of its own as it is handed on.
/// A new store is made at the first variant; a press refused or stopped before any variant removes
/// it again, so it leaves no store (an existing store stays as it was).
class StoreSink final : public SeriesSink {
public:
    /// `sheets`: the press prints answer sheets, whose layouts the store keeps.
    StoreSink(std::filesystem::path file, PressRequest request, std::uint64_t seed, bool exists,
              bool sheets = false);
    ~StoreSink() override;

    void add(const Variant &v) override;
    void complete() override {}
    std::vector<std::filesystem::path> commit() override;

    /// Records where the sheets are, once the PDF is in place.
    void set_sheets(const std::filesystem::path &pdf, const std::map<int, int> &pdf_pages);

private:
    std::filesystem::path file_;
    PressRequest request_;
    std::uint64_t seed_;
    bool existed_;
    bool sheets_;
    std::optional<SeriesStore> store_;
    int added_ = 0;
    int lock_ = -1; // the lock on a store being continued, held while the press runs
};

} // namespace varitask
