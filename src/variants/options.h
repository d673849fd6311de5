#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"
#include "variants/option_mode.h"

#include <array>
#include <string>
#include <vector>

namespace varitask {

/// The answers of the parts of a system: roots[i][p] is the answer (i = 1) or the second answer
/// (i = 2) of part p (1..3). Entry 0 of each is never written.
using SystemRoots = std::array<std::array<std::string, 4>, 3>;

/// The option list of one accepted task.
struct Options {
    std::vector<std::string> texts; ///< in list order, A, B, C ...
    std::vector<std::string> rules; ///< the option line each text was made from ("пр", "a", ...)
    int correct = 0;                ///< position (1-based) of the correct option, 0 for none
    int second = 0;                 ///< position of the option that holds the second answer
    std::string key;                ///< the answer key entry
    /// Two options draw the same formula: fraction options (rule "v") are fixed forms of the
    /// drawn numbers, which no redraw of an option changes; the task's numbers are drawn again.
    bool drawn_alike = false;
};

/// Two option texts a pupil reads alike: blanks do not tell them apart ("- 2" and "-2"), nor the
/// order of a system's solutions ("{ 4; 16};{ 5; 25};" and "{ 5; 25};{ 4; 16};").
bool reads_alike(const std::string &a, const std::string &b);

/// Builds the options of an accepted task from its option lines (texts after "#"): shuffled,
/// each turned into its text, the key recorded, repeats drawn again. Reads answer_rule,
/// answer_precision, kl_sXY (set back to 0) and the coefficient tables; "v" options go through
/// otv_drob. No two options read the same when it returns. Refused, naming `task`, when option
/// lines exist and none of them is the correct answer "пр" (the key would point at nothing).
Options build_options(ProgramState &s, Services &services, RandomStream &draws,
                      std::vector<std::string> lines, const std::string &answer, const std::string &second,
                      OptionMode option_mode, const SystemRoots &roots, const std::string &task);

} // namespace varitask
