#include "cli/eval_commands.h"

#include "cli/common.h"
#include "core/canvas.h"
#include "core/cp1251.h"
#include "core/state.h"
#include "fractions/dr_ur.h"
#include "platform/canvas_qt.h"
#include "platform/paths.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <memory>

namespace varitask::cli {
namespace {

struct DrUrArgs {
    std::string tpl, params, workdir;
    bool document = false;
    double n_pic = 1;
    DrawOptions draws;
};

/// Twips as the layout means them: 1587.2, not 1587.1999999999998.
double twips(double value) {
    return std::round(value * 1e6) / 1e6;
}

// Rows are taken from index 1, so row 0 never appears in the output: a table of 4 rows gives 3.
// Starting from json::array() makes a table with nothing to show print as [] and not as null.
nlohmann::json factor_rows(const ProgramState &s) {
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t k = 1; k < s.factor_table.size(); ++k) {
        nlohmann::json row = nlohmann::json::array();
        for (const std::string &cell : s.factor_table[k])
            row.push_back(to_utf8(cell));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

void add_eval_fractions(CLI::App &eval, int &exit_code) {
    auto args = std::make_shared<DrUrArgs>();
    CLI::App *command = eval.add_subcommand(
        "dr_ur",
        "the fractional expression engine: draws the formula, writes its picture and prints the image tag, "
        "the picture's size and factor_table as JSON");
    command->add_option("--template", args->tpl, "the expression in the formula markup ({ch}..{zn}..{dr/=})")
        ->required();
    command->add_option("--params", args->params, "the parameter line (a=18;as=2;b=...;)")->required();
    CLI::Option *document = command->add_flag("--document", args->document,
                                              "document mode: ImageF/www N.bmp and factor_table rows");
    command->add_option("--n-pic", args->n_pic, "the picture number N of document mode (default 1)")
        ->needs(document);
    command->add_option("--workdir", args->workdir,
                        "the working folder (default $VARITASK_WORKDIR, ~/varitask-work)");
    add_draw_options(*command, args->draws);

    command->callback([args, &exit_code] {
        exit_code = run_command([&] {
            ProgramState s;
            s.kl_pic = args->document ? 1 : 0;
            s.n_pic = args->n_pic;
            RandomStream draws = stream_of(args->draws);
            QtCanvas canvas;
            Services services{&canvas, working_folder(args->workdir)};
            FormulaPicture picture = dr_ur_picture(s, services, draws, arg_text(args->tpl, "--template"),
                                                   arg_text(args->params, "--params"));

            nlohmann::json out;
            out["tag"] = to_utf8(picture.tag);
            out["file"] = picture.file.string();
            out["width_px"] = twips_to_pixels(picture.width_twips);
            out["height_px"] = twips_to_pixels(picture.height_twips);
            out["width_twips"] = twips(picture.width_twips);
            out["height_twips"] = twips(picture.height_twips);
            out["factor_table"] = factor_rows(s);
            std::cout << out.dump() << '\n';
        });
    });
}

} // namespace varitask::cli
