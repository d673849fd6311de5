#include "cli/eval_commands.h"

#include "cli/common.h"
#include "cli/tables_option.h"
#include "core/cp1251.h"
#include "core/state.h"
#include "engine/inequality.h"
#include "engine/kv_ur.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace varitask::cli {
namespace {

struct KvUrArgs {
    std::string tpl, params, mode = "n", tables;
    bool inequality = false;
    DrawOptions draws;
};

} // namespace

void add_eval_engine(CLI::App &eval, int &exit_code) {
    auto args = std::make_shared<KvUrArgs>();
    CLI::App *command = eval.add_subcommand(
        "kv_ur",
        "the expression template engine on one equation: text, normal form and coefficient tables as JSON");
    command->add_option("--template", args->tpl, "the expression template, one equation (ax^2+bx+c=0)")
        ->required();
    command->add_option("--params", args->params, "the parameter line (a=18;as=2;b=...;)")->required();
    command
        ->add_option("--mode", args->mode,
                     "display mode: n writes the text, o leaves it to the question text")
        ->check(CLI::IsMember({"n", "o"}));
    CLI::Option *tables = command->add_option(
        "--tables", args->tables,
        "coefficient tables left from before the run, 'A0=3,-2;A1=...;A2=...;As=...' (sets kl_new)");
    command->add_flag("--inequality", args->inequality,
                      "the template is one inequality: its sign <, >, [ (less or equal) or ] (greater or "
                      "equal) stands in place of \"=\" and is shown where the text has it");
    add_draw_options(*command, args->draws);

    command->callback([args, tables, &exit_code] {
        exit_code = run_command([&] {
            ProgramState s;
            s.display_mode = args->mode;
            if (tables->count() > 0) {
                read_tables_option(s, args->tables);
                s.kl_new = 1;
            }
            RandomStream draws = stream_of(args->draws);
            std::string tpl = arg_text(args->tpl, "--template");
            std::string params = arg_text(args->params, "--params");
            std::string text =
                args->inequality ? inequality(s, draws, tpl, params) : kv_ur(s, draws, tpl, params);

            nlohmann::json out;
            out["text"] = to_utf8(text);
            out["kof2"] = s.kof2;
            out["kof1"] = s.kof1;
            out["kof0"] = s.kof0;
            put_tables(out, s);
            std::cout << out.dump() << '\n';
        });
    });
}

} // namespace varitask::cli
