#pragma once

namespace varitask {

/// How a task's key is given. The numbers are stored (the series store's tasks.option_mode).
enum class OptionMode {
    one_letter = 0,  ///< one option is the key
    two_letters = 1, ///< two options are: the answer and the other root
    none = 2,        ///< no option list; the key holds the answer
};

} // namespace varitask
