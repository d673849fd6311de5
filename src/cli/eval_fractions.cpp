#include "cli/eval_commands.h"

namespace varitask::cli {

void add_eval_fractions(CLI::App &eval, int &exit_code) {
    (void)eval;
    (void)exit_code;
}

} // namespace varitask::cli
