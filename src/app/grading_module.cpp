// The entry points of the grading module, the shared library the program loads when it grades
// (cli/grading_on_demand.cpp): the whole `grade` command, and the scan review dialog. What they
// use of the other layers comes from the program that loads them.
#include "app/scan_review_dialog.h"
#include "cli/commands.h"
#include "cli/common.h"

#include <CLI/CLI.hpp>

extern "C" {

/// `varitask grade ARGS`: argv[0] the program, argv[1] "grade". Returns the exit status.
__attribute__((visibility("default"))) int varitask_grade_main(int argc, char **argv) {
    CLI::App app{"Varitask: test variants from task blocks"};
    app.name("varitask");
    int exit_code = 0;
    varitask::cli::add_grade_command(app, exit_code);
    app.require_subcommand(1);
    if (int code = 0; !varitask::cli::parse_arguments(app, argc, argv, code))
        return code;
    return exit_code;
}

__attribute__((visibility("default"))) varitask::app::ScanReviewDialog *
varitask_new_scan_review_dialog(const std::filesystem::path &folder, QWidget *parent) {
    return new varitask::app::ScanReviewDialog(folder, parent);
}

} // extern "C"
