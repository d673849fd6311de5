/*
 * Registers three `eval` subcommands for the placeholder engines: one instantiates a template, one
 * fills a question text or an answer option, and one reduces the fractions in formula markup. Each
 * callback converts its arguments with arg_text, runs its engine and prints one line of JSON with
 * the text in UTF-8. The first two build a new ProgramState and a random stream on each run, so
 * nothing carries over from one run to the next; the third needs neither.
 */
#include "cli/eval_commands.h"

#include "cli/common.h"
#include "cli/tables_option.h"
#include "core/cp1251.h"
#include "core/state.h"
#include "engine/param_line.h"
#include "placeholders/fraction_reduction.h"
#include "placeholders/otv_drob.h"
#include "placeholders/x_text.h"
#include "placeholders/zalepa.h"
#include "platform/canvas_qt.h"
#include "platform/paths.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace varitask::cli {
namespace {

struct ZalepaArgs {
    std::string tpl, params;
    DrawOptions draws;
};

struct TextArgs {
    // The parameter line starts as fixed_param_line, so --params may be left out and formula
    // segments still have a line to work with.
    std::string text, tables, params = fixed_param_line, workdir;
    bool answer = false, document = false;
    double n_pic = 0;
    DrawOptions draws;
};

void add_zalepa(CLI::App &eval, int &exit_code) {
    auto args = std::make_shared<ZalepaArgs>();
    CLI::App *command = eval.add_subcommand(
        "zalepa",
        "instantiates the template of an x-flagged task: the text and the coefficient tables as JSON");
    command->add_option("--template", args->tpl, "the expression template (ax^2+bx+c=0, A01/pA02} allowed)")
        ->required();
    command->add_option("--params", args->params, "the parameter line (a=18;as=2;b=...;)")->required();
    add_draw_options(*command, args->draws);
    command->callback([args, &exit_code] {
        exit_code = run_command([&] {
            ProgramState s;
            RandomStream draws = stream_of(args->draws);
            // The template goes into a named variable because zalepa changes it in place: the
            // "text" printed below is this same variable after the call.
            std::string tpl = arg_text(args->tpl, "--template");
            zalepa(s, draws, tpl, arg_text(args->params, "--params"));
            nlohmann::json out;
            out["text"] = to_utf8(tpl);
            put_tables(out, s);
            std::cout << out.dump() << '\n';
        });
    });
}

void add_text(CLI::App &eval, int &exit_code) {
    auto args = std::make_shared<TextArgs>();
    CLI::App *command = eval.add_subcommand(
        "text",
        "the question text of a display-mode \"o\" task (or, with --answer, one answer option) with its "
        "placeholders filled and formula segments drawn, as JSON");
    command
        ->add_option("--text", args->text,
                     "the question text (ending in <br>), or the answer option (two characters after it)")
        ->required();
    command->add_flag("--answer", args->answer,
                      "an answer option (otv_drob) instead of a question text (x_text)");
    command->add_option("--tables", args->tables, "the coefficient tables, 'A0=3,-2;A1=...;A2=...;As=...'");
    command->add_option("--params", args->params, "the parameter line for letters in formula segments");
    command->add_flag("--document", args->document,
                      "pictures as in a variant: ImageF/www N.bmp (else www_2.bmp)");
    command->add_option("--n-pic", args->n_pic,
                        "the picture counter before the first formula segment (default 0)");
    command->add_option("--workdir", args->workdir,
                        "the working folder (default $VARITASK_WORKDIR, ~/varitask-work)");
    add_draw_options(*command, args->draws);
    command->callback([args, &exit_code] {
        exit_code = run_command([&] {
            ProgramState s;
            s.display_mode = "o";
            s.param_line = arg_text(args->params, "--params");
            s.n_pic = args->n_pic;
            // Runs whether or not --tables was given; without the option it receives an empty
            // string. The kv_ur command differs: it calls this only when the option is present.
            read_tables_option(s, args->tables);
            RandomStream draws = stream_of(args->draws);
            std::string text = arg_text(args->text, "--text");

            // A picture surface only when there is a formula segment to draw.
            std::unique_ptr<QtCanvas> canvas;
            Services services;
            // The sign '&' decides whether drawing is prepared. A text without it, such as "x =
            // 5<br>", creates no QtCanvas, does not ask for the working folder, and passes
            // Services on as default-constructed. The unique_ptr is declared outside this block
            // because Services keeps the raw pointer until the engine call below has finished.
            if (text.find('&') != std::string::npos) {
                canvas = std::make_unique<QtCanvas>();
                services = Services{canvas.get(), working_folder(args->workdir)};
            }
            // The engines take the document switch as a float: 1 with --document, 0 without.
            float zapret = args->document ? 1.0f : 0.0f;
            // The two engines carry the text differently. otv_drob works on the local string,
            // while x_text works on s.question_text, so that branch copies the text into the state
            // before the call and back out after it. Either way `text` holds the result when the
            // JSON is built.
            if (args->answer) {
                s.kl_upr = 0;
                otv_drob(s, services, draws, text, zapret);
            } else {
                s.question_text = text;
                x_text(s, services, draws, zapret);
                text = s.question_text;
            }
            nlohmann::json out;
            out["text"] = to_utf8(text);
            // The counter after the run. It started from --n-pic, so comparing the two shows how
            // far the run moved it.
            out["n_pic"] = s.n_pic;
            std::cout << out.dump() << '\n';
        });
    });
}

void add_fractions(CLI::App &eval, int &exit_code) {
    // One string is all this command needs, so it is shared directly. CLI11 writes into it by
    // reference, and the callback's copy of the pointer keeps it alive until then.
    auto text = std::make_shared<std::string>();
    CLI::App *command = eval.add_subcommand(
        "fractions", "reduces the fractions of a formula in markup ({ch}{12/12x}{zn}{12/18}{dr/=}) as JSON");
    command->add_option("--text", *text, "the formula markup")->required();
    command->callback([text, &exit_code] {
        exit_code = run_command([&] {
            nlohmann::json out;
            out["text"] = to_utf8(reduce_fractions(arg_text(*text, "--text")));
            std::cout << out.dump() << '\n';
        });
    });
}

} // namespace

void add_eval_placeholders(CLI::App &eval, int &exit_code) {
    add_zalepa(eval, exit_code);
    add_text(eval, exit_code);
    add_fractions(eval, exit_code);
}

} // namespace varitask::cli
