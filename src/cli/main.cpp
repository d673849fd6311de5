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
    varitask::cli::add_grade_command(app, exit_code);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        int code = app.exit(e);
        if (code != 0) {
            // A file whose name starts with "-" reads as an option unless it comes after "--".
            for (int i = 1; i < argc; ++i)
                if (argv[i][0] == '-' && argv[i][1] != '-' && argv[i][1] != '\0' &&
                    std::string(e.what()).find(argv[i]) != std::string::npos) {
                    std::cerr << "varitask: a file named " << argv[i] << " goes after \"--\": "
                              << "varitask grade S.vtseries -- " << argv[i] << '\n';
                    break;
                }
        }
        return code;
    }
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
