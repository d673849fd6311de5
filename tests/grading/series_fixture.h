#pragma once
// A series of the shipped quadratic-equations block (choice tasks, two-letter and ordered keys,
// open answers) pressed into a store with its answer sheets, made once for the test binary.

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "exports/answer_sheet.h"
#include "platform/gui_app.h"
#include "store/series_store.h"
#include "tasks/block_reader.h"
#include "variants/press.h"

#include <filesystem>
#include <memory>

namespace varitask::testing {

inline PressRequest sheet_request(int count, std::uint64_t seed) {
    PressRequest r;
    ProjectBlock b;
    std::filesystem::path file = std::filesystem::path(VARITASK_DATA) / "blocks" / "kvadratnye.zbk";
    b.path = cp(file.string());
    int tasks = static_cast<int>(read_block_header(file).count);
    for (int t = 0; t < tasks; ++t)
        b.selected[static_cast<std::size_t>(t)] = true;
    r.blocks = {b};
    r.date = "21.12.2005";
    r.count = count;
    r.seed = seed;
    r.jobs = 2;
    return r;
}

/// Keeps the printed sheets of the variants handed to it: the whole layout, its printed lines
/// and letters too (the store keeps only what a reader needs).
class PrintedSheets final : public SeriesSink {
public:
    explicit PrintedSheets(std::string series) : series_(std::move(series)) {}
    void add(const Variant &v) override { sheets.push_back(answer_sheet_layout(v, series_)); }
    void complete() override {}
    std::vector<std::filesystem::path> commit() override { return {}; }
    std::vector<SheetLayout> sheets;

private:
    std::string series_;
};

/// Presses a series with sheets into `file` (a new store); returns the printed sheets, variant 1
/// first.
inline std::vector<SheetLayout> press_sheets(const std::filesystem::path &file,
                                             const std::filesystem::path &work, int count,
                                             std::uint64_t seed) {
    std::filesystem::create_directories(work / "ImageF");
    PressRequest r = sheet_request(count, seed);
    StoreSink store(file, r, seed, false, true);
    PrintedSheets printed(series_id(r, seed));
    PressOutcome out = press_series(r, work, {&printed, &store});
    if (!out.refusal.empty())
        throw std::runtime_error(out.refusal);
    return printed.sheets;
}

/// The store of the binary's series: made once, copied for a test that writes into it.
class SeriesFixture {
public:
    static SeriesFixture &get() {
        static SeriesFixture f;
        return f;
    }
    const std::filesystem::path &store() const { return store_; }

    /// A fresh copy of the store in `folder`.
    std::filesystem::path copy_to(const std::filesystem::path &folder) const {
        std::filesystem::path to = folder / "series.vtseries";
        std::filesystem::copy_file(store_, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }

    static constexpr int variants = 6;

    /// The sheet of a variant as printed (for the scan maker).
    const SheetLayout &printed(int variant) const {
        return printed_.at(static_cast<std::size_t>(variant - 1));
    }

private:
    SeriesFixture() {
        ensure_gui_application();
        printed_ = press_sheets(dir_.path() / "series.vtseries", dir_.path() / "work", variants, 2024);
        // One file, no WAL beside it, so that a copy is the whole store.
        { SeriesStore s = SeriesStore::open(dir_.path() / "series.vtseries"); }
        store_ = dir_.path() / "series.vtseries";
    }
    TempDir dir_;
    std::filesystem::path store_;
    std::vector<SheetLayout> printed_;
};

} // namespace varitask::testing
