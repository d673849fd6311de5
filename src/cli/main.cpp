#include "app/run_window.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "cli/eval_commands.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char **argv) {
    CLI::App app{"Varitask: test variants from task blocks"};
    app.set_version_flag("--version", std::string("varitask ") + VARITASK_VERSION);
    int exit_code = 0;
    varitask::cli::add_eval_commands(app, exit_code);
    varitask::cli::add_build_command(app, exit_code);
    varitask::cli::add_check_command(app, exit_code);
    varitask::cli::add_preview_command(app, exit_code);
    varitask::cli::add_series_commands(app, exit_code);
    varitask::cli::add_grade_command_on_demand(app, exit_code);
    varitask::cli::add_results_command_on_demand(app, exit_code);
    if (int code = 0; !varitask::cli::parse_arguments(app, argc, argv, code))
        return code;
    if (argc == 1) {
        // No command: the window, when there is a display to show it on.
        if (!varitask::app::display_available()) {
            std::cerr << varitask::app::no_display_message() << '\n' << app.help();
            return 1;
        }
        return varitask::app::run_window(argc, argv);
    }
    return varitask::cli::finish_standard_output(exit_code);
}
