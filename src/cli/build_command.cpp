#include "cli/eval_commands.h"

#include "cli/common.h"
#include "cli/project_setup.h"
#include "core/cp1251.h"
#include "core/refused.h"
#include "platform/canvas_qt.h"
#include "platform/paths.h"
#include "variants/press.h"

#include <iostream>
#include <memory>
#include <unistd.h>

namespace varitask::cli {
namespace {

struct BuildArgs {
    std::string project, block, tasks, date, workdir;
    bool one_of = false, no_options = false, answers_file = false;
    int variants = 0;
    DrawOptions draws;
};

/// A bar of 40 characters on stderr: how many variants of the series are written.
void show_progress(int done, int total) {
    int filled = total > 0 ? 40 * done / total : 40;
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(40 - filled), ' ') << "] " << done << "/" << total
              << std::flush;
}

void build(const BuildArgs &args) {
    if (args.project.empty() == args.block.empty())
        throw Refused("build takes a project file, or --block FILE.zbk with --tasks");
    if (!args.block.empty() && args.tasks.empty())
        throw Refused("--block needs --tasks (the task numbers to build, as 1,3,5)");
    if (args.variants < 0)
        throw Refused("--variants takes a number of variants from 1 on");
    apply_draw_options(args.draws);

    ProgramState s;
    if (!args.project.empty())
        open_project_file(s, args.project);
    else
        open_block_project(s, args.block, task_numbers(args.tasks), args.one_of);
    if (!args.date.empty())
        s.form.Text6.caption = arg_text(args.date, "--date");
    s.form.Check5.ticked = args.no_options;
    s.form.Check6.ticked = args.answers_file;
    int total = args.variants > 0 ? args.variants : 1;
    if (args.variants > 0) {
        s.form.Check4.ticked = true;
        s.form.Text5.caption = std::to_string(args.variants);
    }

    QtCanvas canvas;
    Services services{&canvas, working_folder(args.workdir)};
    bool terminal = ::isatty(STDERR_FILENO) != 0;
    PressHooks hooks;
    hooks.after_variant = [&](const ProgramState &, const Variant &) {
        static int done = 0;
        if (terminal)
            show_progress(++done, total);
    };
    PressResult result = press_command3(s, services, hooks);
    if (terminal)
        std::cerr << '\n';
    for (const std::filesystem::path &file : result.written)
        std::cout << file.string() << '\n';
    if (!result.refusal.empty())
        throw Refused(result.refusal);
}

} // namespace

void add_build_command(CLI::App &app, int &exit_code) {
    auto args = std::make_shared<BuildArgs>();
    CLI::App *command = app.add_subcommand(
        "build", "write test variants of a project (kroN.html, kro_otv.html and the formula pictures) into the "
                 "working folder, as \"Генерировать варианты\" does");
    command->add_option("PROJECT", args->project, "the project file (.zpj)");
    command->add_option("--block", args->block, "a block file (.zbk): a project of this block alone");
    command->add_option("--tasks", args->tasks, "with --block: the task numbers to build, as 1,3,5");
    command->add_flag("--one-of", args->one_of, "with --block: one of the tasks, drawn anew for every variant");
    command->add_option("--variants", args->variants, "a series of N variants from kro1 (default: one variant)");
    command->add_flag("--no-options", args->no_options, "no answer options; the key holds the answers");
    command->add_flag("--answers-file", args->answers_file, "the answers of all variants go to kro_otv.html");
    command->add_option("--date", args->date, "the date text of the variant titles (default: the project's own)");
    command->add_option("--workdir", args->workdir, "the working folder (default $VARITASK_WORKDIR, ~/varitask-work)");
    add_draw_options(*command, args->draws);
    command->callback([args, &exit_code] { exit_code = run_command([&] { build(*args); }); });
}

} // namespace varitask::cli
