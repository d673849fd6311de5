// The entry points of the grading module, the shared library the program loads when it grades
// (cli/grading_on_demand.cpp): the whole `grade` and `results` commands, the scan review dialog and
// the results dialog. What they
// use of the other layers comes from the program that loads them.
#include "app/results_dialog.h"
#include "app/scan_review_dialog.h"
#include "cli/commands.h"
#include "cli/common.h"

#include <CLI/CLI.hpp>

namespace {

/// One command parsed as the program would: argv[1] its name.
int command_main(int argc, char **argv, void (*add)(CLI::App &, int &)) {
    CLI::App app{"Varitask: test variants from task blocks"};
    app.name("varitask");
    int exit_code = 0;
    add(app, exit_code);
    app.require_subcommand(1);
    if (int code = 0; !varitask::cli::parse_arguments(app, argc, argv, code))
        return code;
    return exit_code;
}

} // namespace

extern "C" {

/// `varitask grade ARGS`: argv[0] the program, argv[1] "grade". Returns the exit status.
__attribute__((visibility("default"))) int varitask_grade_main(int argc, char **argv) {
    return command_main(argc, argv, varitask::cli::add_grade_command);
}

/// `varitask results ARGS`: argv[1] "results". Returns the exit status.
__attribute__((visibility("default"))) int varitask_results_main(int argc, char **argv) {
    return command_main(argc, argv, varitask::cli::add_results_command);
}

__attribute__((visibility("default"))) varitask::app::ScanReviewDialog *
varitask_new_scan_review_dialog(const std::filesystem::path &folder, QWidget *parent) {
    return new varitask::app::ScanReviewDialog(folder, parent);
}

__attribute__((visibility("default"))) varitask::app::ResultsDialog *
varitask_new_results_dialog(const std::filesystem::path &folder, const std::filesystem::path &store,
                            QWidget *parent) {
    return varitask::app::make_results_dialog(folder, store, parent);
}

} // extern "C"
