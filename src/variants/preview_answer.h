#pragma once

#include "core/state.h"
#include "tasks/block_reader.h"

#include <string>

namespace varitask {

/// The line an author reads under a previewed task (windows-1251): "Ответ: " and the answer a
/// variant would key for the numbers the preview drew, as asked_answer_text writes it. The state
/// is the one the preview's engine run left (its normal form kof2, kof1, kof0); `record` is the
/// task as the variant builder reads it (answer flag, precision, restriction line).
///
/// An equation is solved as the builder solves it, its restriction line applied; numbers the
/// builder would draw again are said so ("такие числа вариант не примет"). Systems and
/// inequalities are solved only while a variant is built: for them the line shows the normal form
/// the preview's run left of the last equation or inequality; formula pictures show no line.
std::string preview_answer(const ProgramState &after_preview, const TaskRecord &record);

/// The same for the task the preview shows (n_vop of the block opened last), its record read as
/// the builder reads it; empty when the builder could not read the record (the preview reads
/// records more leniently).
std::string preview_answer(const ProgramState &after_preview);

} // namespace varitask
