// `varitask results`: what a graded class did, from the series store.
#include "cli/commands.h"
#include "cli/common.h"

#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "platform/gui_app.h"
#include "results/documents.h"
#include "results/results.h"

#include <iostream>
#include <memory>
#include <optional>

namespace varitask::cli {
namespace {

struct ResultsArgs {
    std::string store, marks, items, report, slips, class_list, grades, moodle;
};

/// An output that would replace the store, the class list or another output is refused before
/// anything is read or written.
void check_outputs(const ResultsArgs &args) {
    std::vector<NamedFile> inputs{{"the series store", args.store}}, outputs;
    if (!args.class_list.empty())
        inputs.push_back({"--class-list", args.class_list});
    for (const auto &[option, file] : {std::pair<const char *, const std::string &>{"--csv", args.items},
                                       {"--pdf", args.report},
                                       {"--slips", args.slips},
                                       {"--grades", args.grades},
                                       {"--moodle-grades", args.moodle}})
        if (!file.empty())
            outputs.push_back({option, file});
    refuse_clashing_files(inputs, outputs);
}

int results(const ResultsArgs &args) {
    check_outputs(args);
    // What a killed run left of these files goes first; one a running run holds is refused.
    for (const std::string &out : {args.items, args.report, args.slips, args.grades, args.moodle})
        if (!out.empty())
            remove_stale_temporaries_of(out, "the file");
    SeriesStore store = SeriesStore::open(args.store);
    std::map<int, ClassPupil> names;
    if (!args.class_list.empty())
        names = read_class_pupils(args.class_list);
    const MarkScale scale =
        series_marks(store, args.marks.empty() ? std::nullopt : std::optional(args.marks));
    std::vector<GradedSheet> sheets = graded_sheets(store);
    ClassResults r = class_results(sheets, scale, names, store.summary().id);

    std::cout << summary_text(r) << std::flush;
    if (!r.unnamed.empty()) {
        std::cerr << "varitask: the class list " << args.class_list << " has no pupil numbered "
                  << numbers_text(r.unnamed) << ": their names are left empty" << std::endl;
    }
    if (!args.items.empty())
        write_file_atomically(args.items, items_csv(r));
    if (!args.grades.empty())
        write_file_atomically(args.grades, pupils_csv(r));
    if (!args.moodle.empty()) {
        if (names.empty())
            throw Refused(
                "--moodle-grades needs --class-list with the pupils' id numbers (\"number;name;id number\")");
        std::vector<std::string> left_out;
        std::string csv = moodle_grades_csv(r, names, left_out);
        if (!left_out.empty()) {
            std::string numbers;
            for (const std::string &n : left_out)
                numbers += (numbers.empty() ? "" : ", ") + n;
            std::cerr << "varitask: " << args.moodle
                      << " leaves out the sheets of pupils without an id number in " << args.class_list
                      << ": " << numbers << std::endl;
        }
        write_file_atomically(args.moodle, csv);
    }
    if (!args.report.empty() || !args.slips.empty())
        ensure_gui_application();
    if (!args.report.empty())
        write_file_atomically(args.report, report_pdf(r));
    if (!args.slips.empty()) {
        std::vector<std::string> notes;
        std::string pdf = slips_pdf(&store, sheets, r, notes);
        for (const std::string &n : notes)
            std::cerr << "varitask: " << n << std::endl;
        write_file_atomically(args.slips, pdf);
    }
    return 0;
}

} // namespace

void add_results_command(CLI::App &app, int &exit_code) {
    auto args = std::make_shared<ResultsArgs>();
    CLI::App *command = app.add_subcommand("results", results_command_summary);
    command->add_option("FILE", args->store, "the series store (.vtseries), graded")->required();
    command->add_option("--marks", args->marks,
                        "the least percent for the marks 3, 4, 5: \"3:50,4:70,5:85\" (kept in the store)");
    command->add_option(
        "--csv", args->items,
        "items.csv: task, sheets, right, right_share, unsure, blank_share, discrimination, choices");
    command->add_option("--pdf", args->report, "report.pdf: the class, the tasks with charts, the pupils");
    command->add_option("--slips", args->slips, "slips.pdf: a page a graded sheet to hand back");
    command->add_option("--class-list", args->class_list,
                        "pupils.csv with \"number;name\" or \"number;name;id number\" lines");
    command->add_option("--grades", args->grades, "a row a sheet: number, name, score, max, percent, mark");
    command->add_option("--moodle-grades", args->moodle,
                        "a grade import CSV: idnumber (from the class list), grade (the score)");
    command->callback([args, &exit_code] {
        int status = 0;
        exit_code = run_command([&] { status = results(*args); });
        if (exit_code == 0)
            exit_code = status;
    });
}

} // namespace varitask::cli
