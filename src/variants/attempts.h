#pragma once

#include "core/services.h"
#include "core/state.h"
#include "tasks/block_reader.h"
#include "variants/answers.h"
#include "variants/option_mode.h"
#include "variants/options.h"

#include <string>

namespace varitask {

/// A bound on the attempts of one task: a template whose ranges can never pass its checks refuses
/// the press instead of hanging it.
// The fuzz build lowers the bound so that a task that is never accepted ends quickly.
#ifndef VARITASK_MAX_ATTEMPTS
#define VARITASK_MAX_ATTEMPTS 10000
#endif
inline constexpr int max_attempts = VARITASK_MAX_ATTEMPTS;

/// The kinds the variant builder writes (the `built` kinds of task_kinds.h); any other keyword is skipped.
bool is_built_kind(const std::string &keyword);

/// What the attempt loop left of the accepted attempt.
struct AcceptedTask {
    std::string html; ///< the task's expression text, or its picture tag
    Answer answer;
    SystemRoots roots;         ///< the answers of the parts of a system
    bool root_start = false;   ///< the row begins with the root task's question cell
    std::string root_question; ///< question_text and the picture tag of that cell
    std::string root_html;
    int attempts = 0;
};

/// State that lives for one press.
struct PressMemory {
    std::string derived; ///< the derived equation of the last root drawing
};

/// The attempt loop of one task whose record is in the state (task_template, param_line,
/// display_mode, answer_rule, answer_precision, restriction_text, kl_sXY): instantiates, solves and
/// checks until an attempt is accepted. `where` names the block file and task in a refusal.
/// Refused when max_attempts attempts are rejected, naming the check that kept failing.
AcceptedTask run_attempts(ProgramState &s, Services &services, RandomStream &draws,
                          const std::string &keyword, const std::string &shuffle, OptionMode option_mode,
                          PressMemory &memory, const std::string &where);

} // namespace varitask
