#pragma once

// The words the rules write into answers and options and look for in templates (windows-1251).

#include <string>

namespace varitask {

const std::string &no_solution(); ///< "нет решения": the answer when no number solves the task
const std::string &any_number();  ///< "любое число": the answer when every number does

/// "пр": an option line marked so is the correct answer; in part 2 of a system it stands for the
/// answer of part 1.
const std::string &correct_mark();

/// "пр2": the option line of the second answer; in part 3 of a system, the second answer of part 1.
const std::string &second_mark();

} // namespace varitask
