#pragma once

#include "sheets/sheet_layout.h"
#include "variants/variant.h"

#include <map>
#include <string>
#include <vector>

namespace varitask {

/// One row of boxes on a variant's sheet, before it is placed: a task with options, a position of
/// an ordered key, or an open answer with its write-in box and the teacher's verdicts.
struct SheetBoxRow {
    int task = 0;
    std::string label;                ///< UTF-8: "3", or "3, положительный" for a position
    std::vector<std::string> options; ///< the boxes' names (sheets/box_name.h)
    std::vector<std::string> letters; ///< what is printed in them
    bool open = false;                ///< a write-in box and the teacher's "верно" / "неверно"
};

/// The rows of a variant's sheet, in the order they are printed, with the key of every task:
/// the names of the boxes that make it right.
std::vector<SheetBoxRow> sheet_rows(const Variant &v, std::map<int, std::vector<std::string>> &key);

/// The row a box's reading is decided with: the boxes of one row are read against each other.
/// A task's boxes form one row, each position of an ordered key one of its own, each column of the
/// pupil's number one; the codes of different rows differ.
int box_row_code(const SheetBox &box);
int pupil_row_code(const PupilBox &box);

} // namespace varitask
