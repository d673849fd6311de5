#pragma once
// How each box of a graded sheet is shown to the teacher, on the annotated copy and in the review
// dialog alike: what needs the teacher stands out, and nothing else does.

#include "grading/sheet_score.h"

#include <map>
#include <string>
#include <vector>

namespace varitask {

/// How a box is drawn over the scan.
enum class BoxLook {
    blank,   ///< not ticked
    right,   ///< ticked, and its task (for an ordered key: its row) is right
    wrong,   ///< ticked, and its task (its row) is wrong
    missed,  ///< not ticked, but the key of its wrong task (its wrong row)
    unclear, ///< the box the teacher has to decide (or every box of a task that waits as a whole)
    read,    ///< ticked in a task that waits for the teacher: what the scan shows, not judged
    pupil,   ///< a ticked digit of the pupil's number
};

/// A box of a sheet: which it is, whether it counts as ticked now (the teacher's correction over
/// the reading), and how it is drawn.
struct BoxView {
    std::string task;   ///< the task's number, or "pupil"
    std::string option; ///< "A", "1:B", "верно", or "COLUMN:DIGIT" for the pupil's number
    RectPt rect;
    bool ticked = false;
    bool corrected = false; ///< the teacher's correction decides it, not the scan
    BoxLook look = BoxLook::blank;
};

/// Every box of the sheet, its tasks' boxes first, then the pupil's number.
std::vector<BoxView> box_views(const SeriesStore::PageReading &reading, const SheetLayout &layout,
                               const std::map<std::string, std::string> &corrections,
                               const SheetGrade &grade);

/// The pupil's number as read, an unsure digit shown "?" ("17", "?7", "??").
std::string pupil_text(const SeriesStore::PageReading &reading, const SheetLayout &layout,
                       const SheetGrade &grade);

} // namespace varitask
