#include "cli/commands.h"

#include "cli/common.h"
#include "cli/project_setup.h"
#include "cli/stop_signals.h"
#include "core/cp1251.h"
#include "core/number.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "outputs/press_outputs.h"
#include "platform/canvas_qt.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "store/series_store.h"
#include "tasks/project_tables.h"
#include "variants/html_documents.h"
#include "variants/press.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

namespace varitask::cli {
namespace {

struct BuildArgs {
    std::string project, block, tasks, date, workdir;
    std::string pdf, moodle, key_csv, series;
    bool one_of = false, no_options = false, answers_file = false, sheets = false, moodle_pictures = false;
    int variants = 0;
    int start = -1; ///< -1: not given (1, or where the series store continues)
    int jobs = 0;
    DrawOptions draws;
};

/// A bar of 40 characters on stderr: how many variants of the series are written.
void show_progress(int done, int total) {
    int filled = total > 0 ? 40 * done / total : 40;
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(40 - filled), ' ') << "] " << done << "/" << total
              << std::flush;
}

/// Writes the variants; returns the exit status (0, or 128 + the signal that stopped the press).
int build(const BuildArgs &args) {
    if (args.project.empty() == args.block.empty())
        throw Refused("build takes a project file, or --block FILE.zbk with --tasks");
    if (!args.block.empty() && args.tasks.empty())
        throw Refused("--block needs --tasks (the task numbers to build, as 1,3,5)");
    if (args.variants < 0)
        throw Refused("--variants takes a number of variants from 1 on");
    if (args.start < -1)
        throw Refused("--start takes the number of the first variant, from 0 on");
    if (args.sheets && args.pdf.empty())
        throw Refused("--sheets goes with --pdf: the answer sheets are pages of the PDF");
    if (args.jobs < 0)
        throw Refused("--jobs takes a number of threads from 1 on (0: one per core, four at most)");
    constexpr long long last_number = std::numeric_limits<int>::max();
    if (static_cast<long long>(std::max(args.start, 1)) + std::max(args.variants, 1) - 1 > last_number)
        throw Refused("--start " + std::to_string(args.start) + " with --variants " +
                      std::to_string(std::max(args.variants, 1)) + " numbers variants beyond " +
                      std::to_string(last_number) + ", the last number of a variant");

    ProgramState s;
    std::string date; // the date text the window shows: the project's, or today's for a block
    if (!args.project.empty()) {
        date = open_project_file(s, args.project);
    } else {
        open_block_project(s, args.block, task_numbers(args.tasks), args.one_of);
        date = today_short_date();
    }
    PressRequest request;
    request.blocks = project_blocks(s);
    request.date = args.date.empty() ? date : arg_text(args.date, "--date");
    request.no_options = args.no_options;
    request.answers_apart = args.answers_file;
    request.first = args.start >= 0 ? args.start : 1;
    request.count = args.variants > 0 ? args.variants : 1;
    request.seed = seed_of(args.draws);
    request.draws = script_of(args.draws);
    request.jobs = args.jobs;
    // A series store continues its series: its own seed, its next number, the same request only.
    OutputsAsked asked;
    asked.pdf = args.pdf;
    asked.sheets = args.sheets;
    asked.moodle = args.moodle;
    if (!args.moodle.empty()) // the bank's categories are named after the project file (or the block)
        asked.moodle_category =
            to_cp1251(std::filesystem::path(args.project.empty() ? args.block : args.project).stem().string(),
                      "the project name");
    asked.moodle_pictures = args.moodle_pictures;
    asked.key_csv = args.key_csv;
    asked.series = args.series;
    asked.pdf_name = "--pdf";
    asked.key_name = "--pdf (its key)";
    asked.moodle_name = "--moodle";
    asked.csv_name = "--key-csv";
    asked.series_name = "--series";
    asked.project = args.project;
    StorePlan plan =
        continue_series(asked, request, args.start >= 0 ? std::optional<int>(args.start) : std::nullopt);
    if (plan.exists && static_cast<long long>(plan.first) + request.count - 1 > last_number)
        throw Refused("the series store " + args.series + " continues at variant " +
                      std::to_string(plan.first) + ": " + std::to_string(request.count) +
                      " more go beyond the last number of a variant");
    if (!request.seed)
        request.seed = RandomStream::clock_seed(); // reported, so the series can be built again

    QtCanvas canvas;
    std::filesystem::path workdir = working_folder(args.workdir);
    // A press that continues a series numbers its pictures after those in the folder, so that it
    // never writes over a picture an earlier variant shows; a series from variant 1 starts anew.
    if (request.first > 1)
        request.picture_base = std::max(request.picture_base, last_picture_number(workdir / "ImageF"));
    // Each export writes on a thread of its own beside the press; the store comes right after the
    // documents: it holds the variants whose files are written.
    PressOutputs outputs(asked, request, plan);
    int stale = outputs.stale_removed();
    HtmlDocuments html(workdir, canvas);
    // The files of a variant go in place while the next is made; a store waits for every
    // variant's files before it keeps the variant, so with one nothing would go on meanwhile.
    if (args.series.empty())
        html.write_on_own_thread();
    std::vector<SeriesSink *> sinks{&html};
    for (SeriesSink *sink : outputs.sinks())
        sinks.push_back(sink);
    // A continued series keeps what its earlier presses wrote in the files of the whole series.
    PressHooks hooks;
    outputs.continue_files(hooks, html, args.answers_file);
    bool terminal = ::isatty(STDERR_FILENO) != 0;
    std::cout << "seed " << *request.seed << '\n';
    auto progress = [&](const Variant &, int done, int total) {
        if (terminal)
            std::cerr << '\r' << std::string(60, ' ') << '\r'; // the files' lines go above the bar
        for (const std::filesystem::path &file : html.take_written())
            std::cout << file.string() << '\n';
        std::cout.flush();
        if (terminal)
            show_progress(done, total);
    };
    // The threads that build the variants also draw their pictures.
    StopOnSignals signals;
    hooks.progress = progress;
    hooks.pictures = [] { return std::make_unique<QtCanvas>(); };
    hooks.stop = &StopOnSignals::requested();
    PressOutcome outcome = press_series(request, workdir, sinks, hooks);
    if (terminal)
        std::cerr << '\n';
    stale += outcome.stale_removed;
    if (stale > 0)
        std::cerr << "varitask: removed " << stale << " temporary file" << (stale == 1 ? "" : "s")
                  << " that an interrupted press had left\n";
    for (const std::string &warning : outcome.warnings)
        std::cerr << "varitask: warning: " << warning << '\n';
    if (!outcome.refusal.empty())
        throw Refused(outcome.refusal); // the exports are dropped unfinished: none is written
    if (outcome.interrupted) {
        std::cerr << "varitask: interrupted after variant " << outcome.variants_written << " of "
                  << request.count << '\n';
        if (outputs.has_exports()) {
            std::cerr << "varitask: the unfinished export is dropped:";
            for (const char *file : {args.pdf.c_str(), args.moodle.c_str(), args.key_csv.c_str()})
                if (*file != '\0')
                    std::cerr << ' ' << file;
            std::cerr << '\n';
        }
        return StopOnSignals::exit_status();
    }
    outputs.after_commit();
    for (const std::filesystem::path &file : outcome.exported)
        std::cout << file.string() << '\n';
    return 0;
}

} // namespace

void add_build_command(CLI::App &app, int &exit_code) {
    auto args = std::make_shared<BuildArgs>();
    CLI::App *command = app.add_subcommand(
        "build",
        "write test variants of a project (kroN.html, kro_otv.html and the formula pictures) into the "
        "working folder, as \"Генерировать варианты\" does");
    command->add_option("PROJECT", args->project, "the project file (.zpj)");
    command->add_option("--block", args->block, "a block file (.zbk): a project of this block alone");
    command->add_option("--tasks", args->tasks, "with --block: the task numbers to build, as 1,3,5");
    command->add_flag("--one-of", args->one_of,
                      "with --block: one of the tasks, drawn anew for every variant");
    command->add_option("--variants", args->variants, "a series of N variants (default: one variant)");
    command->add_option("--start", args->start,
                        "the number of the first variant, kroK.html (default 1); with the same --seed, "
                        "variant K is the one of the whole series");
    command->add_option("--jobs", args->jobs,
                        "threads that build variants (default: one per core, four at most)");
    command->add_flag("--sheets", args->sheets,
                      "with --pdf: an answer sheet a machine reads after each variant's pages (corner marks, "
                      "a QR code, a box per option); with --series the store keeps where every box stands");
    command->add_option("--series", args->series,
                        "also keep the series in a store FILE.vtseries (made anew, or continued: its next "
                        "variant, its seed, the same project and flags only)");
    command->add_flag("--no-options", args->no_options, "no answer options; the key holds the answers");
    command->add_flag("--answers-file", args->answers_file, "the answers of all variants go to kro_otv.html");
    command->add_option("--date", args->date,
                        "the date text of the variant titles (default: the project's own)");
    command->add_option("--pdf", args->pdf,
                        "also the pupils' copies of the series as one PDF, and FILE_otv.pdf with the key");
    command->add_option("--moodle", args->moodle,
                        "also a Moodle XML question bank: a category per task, a question per variant");
    command->add_flag(
        "--moodle-pictures", args->moodle_pictures,
        "with --moodle: formulas as PNG pictures (for a site without the TeX filter), not as TeX");
    command->add_option("--key-csv", args->key_csv,
                        "also the key as CSV: variant, task, key letters, answer");
    command->add_option("--workdir", args->workdir,
                        "the working folder (default $VARITASK_WORKDIR, ~/varitask-work)");
    add_draw_options(*command, args->draws);
    command->callback([args, &exit_code] {
        int status = 0;
        exit_code = run_command([&] { status = build(*args); });
        if (exit_code == 0)
            exit_code = status;
    });
}

} // namespace varitask::cli
