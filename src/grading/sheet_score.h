#pragma once

#include "sheets/sheet_layout.h"
#include "store/series_store.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varitask {

/// One task of a graded sheet.
struct TaskGrade {
    int task = 0;
    std::string answer;   ///< what was ticked: "A", "BC", "-" for nothing, "?" when unsure
    int score = 0;        ///< 1 right, 0 wrong or unsure
    bool flagged = false; ///< a box of it is unclear: the teacher decides
    bool corrected = false;
    std::string note; ///< "две отметки", "не проверено", ...
};

/// A sheet graded against its key, with the teacher's corrections over its readings.
struct SheetGrade {
    std::string file;
    int page = 1;
    int variant = 0;
    std::optional<int> pupil; ///< empty when the number is not sure
    int score = 0, max = 0;
    std::vector<TaskGrade> tasks;
    std::vector<std::string> flags; ///< why the sheet needs review; empty when it does not
    bool needs_review() const { return !flags.empty(); }
    /// The answers task by task: "A|BC|-|D".
    std::string answers() const;
};

/// Grades one stored page: a task scores 1 when its ticked boxes are its key (both letters of a
/// two-letter key; each row its letter for an ordered key; "верно" for an open answer), 0 when
/// they are not; a task with an unclear box is flagged and scores nothing until corrected. Two
/// clear ticks where one answer is asked are a sure reading: 0 and "две отметки".
SheetGrade grade_sheet(const SeriesStore::PageReading &page, const SheetLayout &layout,
                       const std::map<std::string, std::string> &corrections);

/// A correction's value checked against the sheet: for a task its letters ("B", "BC", "-" for
/// none; for an ordered key one letter per row, "AB"), "верно" / "неверно" for an open answer;
/// for "pupil" a number 0..99. Refused with what is wrong.
void check_correction(const SheetLayout &layout, const std::string &task, const std::string &value);

/// The boxes a correction's value ticks on a task with this key ("BC" → B and C, "AB" of an
/// ordered key → "1:A" and "2:B", "верно" → the box "верно", "-" → none).
std::set<std::string> correction_boxes(const std::vector<std::string> &key, const std::string &value);

} // namespace varitask
