#include "cli/commands.h"

#include "cli/common.h"
#include "cli/project_setup.h"
#include "core/cp1251.h"
#include "platform/canvas_qt.h"
#include "platform/paths.h"
#include "tasks/preview.h"
#include "variants/preview_answer.h"

#include <iostream>
#include <memory>

namespace varitask::cli {
namespace {

struct PreviewArgs {
    std::string block, workdir;
    int task = 1;
    DrawOptions draws;
};

/// The window after opening the block and pressing the preview button up to task N: the
/// preview document on stdout, its formula picture in the working folder, the buttons' states
/// on stderr.
void preview(const PreviewArgs &args) {
    RandomStream draws = stream_of(args.draws);
    ProgramState s;
    open_block(s, args.block);
    require_task(s, args.block, args.task);
    // Stepping from the task before, so the tasks before it are not drawn.
    s.n_vop = args.task - 1;
    QtCanvas canvas;
    Services services{&canvas, working_folder(args.workdir)};
    // The task is in the block, so the step shows it (else: the view of a block just opened).
    PreviewPage page =
        preview_step(s, services, draws, PreviewStep::next).value_or(PreviewPage{"", false, true});
    std::cout << to_utf8(page.document) << '\n';
    std::cerr << "previous " << (page.back ? "enabled" : "disabled") << ", next "
              << (page.on ? "enabled" : "disabled") << '\n';
    if (std::string answer = preview_answer(s); !answer.empty())
        std::cerr << to_utf8(answer) << '\n';
}

} // namespace

void add_preview_command(CLI::App &app, int &exit_code) {
    auto args = std::make_shared<PreviewArgs>();
    CLI::App *command = app.add_subcommand(
        "preview",
        "one task of a block with fresh numbers, as the window's preview shows it: the HTML document on "
        "stdout (UTF-8), its formula picture in the working folder");
    command->add_option("BLOCK", args->block, "the block file (.zbk)")->required();
    command->add_option("--task", args->task, "the task number (default 1)");
    command->add_option("--workdir", args->workdir,
                        "the working folder (default $VARITASK_WORKDIR, ~/varitask-work)");
    add_draw_options(*command, args->draws);
    command->callback([args, &exit_code] { exit_code = run_command([&] { preview(*args); }); });
}

} // namespace varitask::cli
