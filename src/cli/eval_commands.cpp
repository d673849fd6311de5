#include "cli/eval_commands.h"

#include "cli/common.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/refused.h"

#include <memory>

namespace varitask::cli {
namespace {

struct EvalArgs {
    std::string text;
    bool single = false;
};

void add_text_engine(CLI::App &eval, const char *name, const char *about, int &exit_code,
                     std::string (*engine)(const std::string &)) {
    auto args = std::make_shared<EvalArgs>();
    CLI::App *command = eval.add_subcommand(name, about);
    command->add_option("TEXT", args->text, "the text (use -- before a text that begins with \"-\")")
        ->required();
    command->callback([args, engine, &exit_code] {
        exit_code = run_command([&] { print_line(engine(arg_text(args->text, "TEXT"))); });
    });
}

} // namespace

void add_eval_commands(CLI::App &app, int &exit_code) {
    CLI::App *eval = app.add_subcommand("eval", "run one engine on given input and print its result");
    eval->require_subcommand(1);

    add_text_engine(*eval, "number", "the value of a text by the text-to-number rule, as number text",
                    exit_code, [](const std::string &text) { return num_to_text(text_to_number(text)); });
    add_text_engine(*eval, "tochka", "decimal points of a finished text to commas", exit_code,
                    [](const std::string &text) { return tochka(text); });
    add_text_engine(*eval, "vir_ch", "the leading digits of a text", exit_code,
                    [](const std::string &text) { return vir_ch(text); });

    auto args = std::make_shared<EvalArgs>();
    CLI::App *to_text = eval->add_subcommand("num_to_text", "a number in the signed-blank form");
    to_text->add_option("VALUE", args->text, "the number (use -- before a negative one)")->required();
    to_text->add_flag("--single", args->single, "hold the value in single precision (7 digits)");
    to_text->callback([args, &exit_code] {
        exit_code = run_command([&] {
            double value = 0;
            if (!read_number(args->text, value))
                throw Refused("\"" + args->text + "\" is not a number");
            print_line(args->single ? num_to_text(static_cast<float>(value)) : num_to_text(value));
        });
    });

    add_eval_engine(*eval, exit_code);
    add_eval_fractions(*eval, exit_code);
    add_eval_placeholders(*eval, exit_code);
}

} // namespace varitask::cli
