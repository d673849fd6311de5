#pragma once

#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "placeholders/x_text.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"
#include "variants/answer_flag.h"
#include "variants/attempts.h"

#include <cstdint>
#include <string>

namespace varitask::testing {

/// One task of a shipped block, built as the variant builder builds the first task of a variant.
struct ShippedTask {
    TaskRecord record;
    AcceptedTask accepted;
    std::string question;                ///< the question cell as the pupil reads it (placeholders filled)
    double kof2 = 0, kof1 = 0, kof0 = 0; ///< the normal form the attempt loop left
    ProgramState state;                  ///< as the attempt loop left it, the question filled
};

/// Builds task `task` of data/blocks/`block` from the seed; `no_options` is "Без вариантов ответов".
inline ShippedTask build_shipped_task(const std::string &block, int task, std::uint64_t seed,
                                      bool no_options = false) {
    RandomStream draws(seed);
    ShippedTask out;
    ProgramState &s = out.state;
    FieldReader reader(std::filesystem::path(VARITASK_DATA) / "blocks" / block, FieldMode::block);
    read_block_header(reader);
    out.record = read_builder_record(reader, task);
    const TaskRecord &r = out.record;
    s.n_vop = task;
    s.question_text = cp("Задание №") + " 1<br>" + r.question;
    s.task_template = r.task_template;
    s.param_line = r.param_line;
    s.answer_precision = r.type.precision;
    s.display_mode = r.type.display;
    s.restriction_text = r.restriction;
    FlagMeaning flag = answer_flag(r.type.answer);
    s.answer_rule = flag.answer_rule;
    s.kl_sXY = flag.kl_sXY;
    RecordingCanvas canvas("/work");
    Services services{&canvas, "/work"};
    PressMemory memory;
    out.accepted = run_attempts(s, services, draws, r.type.keyword, r.type.shuffle,
                                no_options ? OptionMode::none : flag.option_mode, memory,
                                block + ", task " + std::to_string(task));
    out.kof2 = s.kof2, out.kof1 = s.kof1, out.kof0 = s.kof0;
    x_text(s, services, draws, 1);
    out.question = out.accepted.root_start && s.display_mode != "o" ? out.accepted.root_question
                                                                    : tochka(s.question_text);
    return out;
}

} // namespace varitask::testing
