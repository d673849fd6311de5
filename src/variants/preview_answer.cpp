/*
 * Works out the line shown under a previewed task from the state the preview's engine run left.
 * The overload without a record reads the task's record from its block file and passes it on. The
 * other looks up the task's kind: some kinds get an empty line, some the normal form as text, and
 * a single equation is solved, restricted and tested with the builder's own functions on a copy of
 * the state.
 */
#include "variants/preview_answer.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "tasks/field_reader.h"
#include "tasks/task_kinds.h"
#include "variants/answer_flag.h"
#include "variants/answers.h"
#include "variants/asked_answer.h"

namespace varitask {
namespace {

/// "3x^2-2x+1" of a normal form, terms of coefficient 0 left out.
std::string normal_form_text(double a, double b, double c) {
    std::string out;
    auto term = [&](double k, const char *power) {
        if (k == 0)
            return;
        std::string number = tochka(num_to_text(k));
        std::size_t first = number.find_first_not_of(' ');
        number = first == std::string::npos ? "" : number.substr(first);
        if (!out.empty() && number[0] != '-')
            out += "+";
        // A coefficient of 1 or -1 before a power loses its digit: 1, -3, 2 give "x^2-3x+2". The
        // constant term has an empty power and keeps its digit.
        if (*power != '\0' && (number == "1" || number == "-1"))
            number.pop_back();
        out += number + power;
    };
    term(a, "x^2");
    term(b, "x");
    term(c, "");
    return out.empty() ? "0" : out;
}

} // namespace

std::string preview_answer(const ProgramState &after_preview, const TaskRecord &record) {
    const TaskKind *kind = find_task_kind(record.type.keyword);
    // An unknown keyword takes kv_ur only to get past the dr_ur return; the null test below then
    // sends it to the normal form.
    const KindEngine engine = kind != nullptr ? kind->engine : KindEngine::kv_ur;
    if (engine == KindEngine::dr_ur)
        return {};
    const ProgramState &p = after_preview;
    if (kind == nullptr || !kind->built || kind->system || engine != KindEngine::kv_ur)
        return cp("Ответ считается при сборке варианта; нормальный вид: ") +
               normal_form_text(p.kof2, p.kof1, p.kof0);

    ProgramState s = after_preview;
    FlagMeaning flag = answer_flag(record.type.answer);
    s.answer_rule = flag.answer_rule;
    s.answer_precision = record.type.precision;
    s.restriction_text = record.restriction;
    Answer answer = solve_normal_form(s.kof2, s.kof1, s.kof0, flag.answer_rule, flag.option_mode);
    RandomStream draws(1); // a restriction's condition draws nothing: its numbers are written
    apply_restriction(s, draws, answer);
    // A rejection does not stop the line: the answer is still shown, with the reason behind it.
    Rejection rejected = accept(s, answer, 0);
    AskedAnswer asked =
        asked_answer({record.type.answer, record.type.precision, answer, {}, record.question});
    std::string line = cp("Ответ: ") + asked_answer_text(asked);
    if (!rejected.empty())
        line += cp(" (такие числа вариант не примет и вытянет новые: ") + cp(rejected) + ")";
    return line;
}

std::string preview_answer(const ProgramState &after_preview) {
    const ProgramState &s = after_preview;
    // block_count is the index into block_paths below, so its range is checked first.
    if (s.block_count < 1 || s.block_count > ProgramState::max_blocks)
        return {};
    try {
        FieldReader reader(fs_path(s.block_paths[static_cast<int>(s.block_count)]), FieldMode::block);
        read_block_header(reader);
        return preview_answer(s, read_builder_record(reader, static_cast<int>(s.n_vop)));
    } catch (const Refused &) {
        return {};
    }
}

} // namespace varitask
