#pragma once
// What the scan review dialog shows and does, as plain data: the rows of its tables, the boxes of
// a sheet with the colour each is drawn in, and the correction a click on a box makes. No widget
// here, so that every rule of the review is tested without a window.

#include "grading/box_looks.h"
#include "grading/grading.h"

#include <optional>
#include <string>
#include <vector>

namespace varitask {

/// A row of the table of sheets, its texts as shown (UTF-8).
struct SheetRow {
    std::string file; ///< the scan's file name (the folder in `path`)
    std::string path;
    std::string page, variant, pupil, score, flags;
    bool needs_review = false;
};
SheetRow sheet_row(const SheetGrade &grade);

/// A row of the pages that were not graded.
struct RefusedRow {
    std::string file, page, reason;
    std::string path;          ///< the scan as named (for assigning its variant)
    int page_number = 0;       ///< 0: the whole file was refused
    bool unidentified = false; ///< a sheet whose codes cannot be read: the teacher may name its variant
};
RefusedRow refused_row(const PageOutcome &outcome);

/// A box of a sheet as the dialog draws it (the same look as on the annotated copy).
using ReviewBox = BoxView;
std::vector<ReviewBox> review_boxes(const StoredSheet &sheet);

/// The box at a point of the sheet (PDF points), if any; a small margin around each box counts.
std::optional<ReviewBox> box_at(const std::vector<ReviewBox> &boxes, double x_pt, double y_pt);

/// A correction as the store keeps it.
struct Correction {
    std::string task; ///< the task's number, or "pupil"
    std::string value;
};

/// The correction a click on a box makes: for a choice task its letter toggled in the task's
/// answer as it stands ("B" → "BC" → "C", none left "-"); for a task of an ordered key the row's
/// letter set or cleared; for an open answer the verdict of the box ("верно" / "неверно"); for
/// the pupil's number the digit of its column, the other column kept (0 when it is unknown).
Correction toggled_correction(const StoredSheet &sheet, const ReviewBox &clicked);

/// The line above the sheet: "Вариант 3, ученик 17: 11 из 15 — нужна проверка: …".
std::string sheet_caption(const SheetGrade &grade);

} // namespace varitask
