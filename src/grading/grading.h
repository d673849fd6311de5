#pragma once

#include "grading/recognise.h"
#include "grading/scan_input.h"
#include "grading/sheet_score.h"
#include "store/series_store.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varitask {

/// What became of one page of a scan: graded (and stored), or refused with the reason.
struct PageOutcome {
    std::string file; ///< as named (UTF-8)
    int page = 1;
    std::optional<SheetGrade> grade;
    std::string refusal; ///< why the page was not graded (empty when it was), naming the scan and page
    std::string reason;  ///< the same without the scan's name and page, for a table that shows them apart
    /// While the outcome is being heard, for a graded page: its image, where the sheet lies in
    /// it, and the sheet's layout (for an annotated copy).
    const ScanPage *scan = nullptr;
    const SheetFrame *frame = nullptr;
    const SheetLayout *layout = nullptr;
    const SeriesStore::PageReading *reading = nullptr;
    const std::map<std::string, std::string> *corrections = nullptr; ///< the variant's, as graded
    bool unidentified = false; ///< refused as a sheet whose code cannot be read: its variant may be assigned
    bool assigned = false;     ///< graded as the variant the teacher assigned, not by its code
    std::string identified_by = {}; ///< what named the variant: "QR", "second code" or "assigned"
};

/// Variants the teacher assigned to pages whose code cannot be read: (scan file, page) → variant.
/// The file as weakly_canonical gives it.
using Assignments = std::map<std::pair<std::filesystem::path, int>, int>;

/// Reads and grades the scans into the store, each page's readings in a transaction of its own.
/// Pages are read on `jobs` threads (0: one a core) while the next ones are decoded, at most two a
/// thread waiting, and are stored and heard of in scan order. A scan or page that is no sheet of
/// this series is reported and left out (nothing of it stored); the rest goes on. `stop` (when
/// given) is looked at before every page: once set, the run ends with whole pages stored. `each`
/// hears of every page as it is done. Refused only when the store holds no sheets.
void grade_scans(SeriesStore &store, const std::vector<std::filesystem::path> &scans,
                 const std::function<void(const PageOutcome &)> &each,
                 const std::atomic<bool> *stop = nullptr, int jobs = 1, const Assignments &assigned = {});

/// A sheet's layout by variant and sheet page; empty when there is none.
using SheetLookup = std::function<std::optional<SheetLayout>(int variant, int page)>;

/// Reads one page into its stored form; refused with the reason when it is no sheet of `store`'s
/// series. (The part of grade_scans that reads, for tests and the bench.)
SeriesStore::PageReading read_sheet(const SeriesStore &store, const std::string &series,
                                    const SheetLayout &frame_of, const ScanPage &page,
                                    SheetFrame *frame = nullptr);
/// `assigned` (0 none): the variant the teacher named for the page. The page is then read as that
/// variant's sheet when its code cannot be read, and refused when its code names another.
SeriesStore::PageReading read_sheet(const SheetLookup &sheets, const std::string &series,
                                    const SheetLayout &frame_of, const ScanPage &page,
                                    SheetFrame *frame = nullptr, int assigned = 0);

/// A stored page with all that its grade is made of: its readings (with the note of a variant
/// that more than one scan holds), its sheet's layout, the variant's corrections, and the grade.
struct StoredSheet {
    SeriesStore::PageReading reading;
    SheetLayout layout;
    std::map<std::string, std::string> corrections;
    SheetGrade grade;
};

/// Every stored page whose sheet the store holds, graded, in the order of scan file and page.
std::vector<StoredSheet> stored_sheets(const SeriesStore &store);

/// Every stored sheet graded, the corrections applied; sheets of a variant that more than one
/// scan holds are flagged.
std::vector<SheetGrade> stored_grades(const SeriesStore &store);

/// Stores a teacher's correction (variant, task or "pupil", value) once check_correction accepts
/// it against the variant's sheet; refused with what is wrong, and then nothing is stored.
void store_correction(SeriesStore &store, int variant, const std::string &task, const std::string &value);

} // namespace varitask
