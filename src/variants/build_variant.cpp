#include "variants/build_variant.h"

#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/files.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "placeholders/x_text.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"
#include "variants/answer_flag.h"
#include "variants/asked_answer.h"
#include "variants/attempts.h"
#include "variants/options.h"

#include <optional>

namespace varitask {
namespace {

class VariantBuilder {
public:
    VariantBuilder(ProgramState &s, Services &drawing, RandomStream &draws, bool no_options,
                   const BlockTexts *blocks)
        : s_(s), drawing_(drawing), draws_(draws), no_options_(no_options), blocks_(blocks) {}

    void block(int i);
    void task(FieldReader &reader, int block, int t);

    Variant v;

private:
    ProgramState &s_;
    Services &drawing_;
    RandomStream &draws_;
    bool no_options_;
    const BlockTexts *blocks_;
    PressMemory memory_;
    std::string last_rule_;
    OptionMode last_mode_ = OptionMode::one_letter;
    friend Variant varitask::build_variant(ProgramState &, RandomStream &, const std::filesystem::path &,
                                           bool, bool, const std::string &, const BlockTexts *);
};

// Runs the selected tasks of block i, counted from 1, in ascending order through one reader.
void VariantBuilder::block(int i) {
    const std::string &path = s_.block_paths[i];
    FieldReader reader = [&] {
        if (blocks_ != nullptr)
            if (auto text = blocks_->find(path); text != blocks_->end())
                return FieldReader::from_text(text->second, shown(fs_path(path)), FieldMode::block);
        return FieldReader(fs_path(path), FieldMode::block);
    }();
    // The header is no task's number line, even when its topic begins with digits.
    read_block_header(reader);

    // Rows 0 to 14 stand for tasks 1 to 15 of the block; row 15 is the mark that one of the
    // selected tasks is to be drawn.
    auto &rows = s_.block_selection;
    const bool one_of = rows[15][i] == 1;
    std::array<float, 15> backup{};
    // The draw below is written into the state's own selection, so the original column is kept
    // here and put back after the tasks have run.
    for (int r = 0; r < 15; ++r)
        backup[r] = rows[r][i];
    if (one_of) {
        int cnt = 0;
        for (int r = 0; r < 15; ++r)
            cnt += rows[r][i] == 1;
        int pick = draws_.pick(cnt);
        // `seen` counts the selected rows from 1. With tasks 2, 5 and 9 selected and a pick of 2,
        // task 5 keeps its 1 and the other two become 0.
        int seen = 0;
        for (int r = 0; r < 15; ++r)
            if (rows[r][i] == 1)
                rows[r][i] = ++seen == pick ? 1.0f : 0.0f;
    }
    for (int r = 0; r < 15; ++r)
        if (rows[r][i] == 1)
            task(reader, i, r + 1);
    if (one_of)
        for (int r = 0; r < 15; ++r)
            rows[r][i] = backup[r];
}

void VariantBuilder::task(FieldReader &reader, int block, int t) {
    const std::string &path = s_.block_paths[block];
    const std::string where = to_utf8(path) + ", task " + std::to_string(t);
    int counter = static_cast<int>(v.tasks.size()) + 1;
    if (counter > ProgramState::max_tasks_in_variant)
        throw Refused(where + " would be task " + std::to_string(counter) +
                      " of the variant; a variant holds at most " +
                      std::to_string(ProgramState::max_tasks_in_variant) + " tasks");
    s_.n_vop = t;
    s_.question_text = cp("Задание №") + num_to_text(static_cast<double>(counter)) + "<br>";
    TaskRecord record = read_builder_record(reader, t);
    s_.question_text += record.question;
    s_.task_template = record.task_template;
    s_.param_line = record.param_line;
    s_.answer_precision = record.type.precision;
    s_.display_mode = record.type.display;
    s_.restriction_text = record.restriction;
    FlagMeaning flag = answer_flag(record.type.answer);
    s_.answer_rule = flag.answer_rule;
    s_.kl_sXY = flag.kl_sXY;
    OptionMode option_mode = no_options_ ? OptionMode::none : flag.option_mode;
    last_rule_ = s_.answer_rule;
    last_mode_ = option_mode;

    VariantTask out;
    out.number = counter;
    out.block = block;
    out.task = t;
    out.block_path = path;
    out.keyword = record.type.keyword;
    out.option_mode = option_mode;
    out.answer_rule = s_.answer_rule;
    out.precision = s_.answer_precision;
    if (!is_built_kind(out.keyword)) {
        v.tasks.push_back(out); // keeps its number; its key stays empty
        return;
    }

    // Fraction options are fixed forms of the drawn numbers: where two of them draw alike (c/a and
    // a/c with a = c), no redraw of an option changes that, and the task is drawn again, from the
    // state, pictures and memory it started from.
    auto *recording = dynamic_cast<RecordingCanvas *>(drawing_.canvas);
    const bool fixed_forms = s_.answer_rule == "v" && option_mode != OptionMode::none && recording != nullptr;
    constexpr int max_rounds = 20;
    struct Start {
        ProgramState state;
        RecordingCanvas canvas;
        PressMemory memory;
        VariantTask out;
    };
    std::optional<Start> start;
    if (fixed_forms)
        start.emplace(Start{s_, *recording, memory_, out});
    for (int round = 0;; ++round) {
        if (round > 0) {
            s_ = start->state;
            *recording = start->canvas;
            memory_ = start->memory;
            out = start->out;
        }
        AcceptedTask accepted;
        try {
            accepted = run_attempts(s_, drawing_, draws_, out.keyword, record.type.shuffle, option_mode,
                                    memory_, where);
        } catch (const Refused &refused) {
            // An engine's refusal names the template; the teacher also needs the block and the task.
            std::string why = refused.what();
            throw Refused(why.rfind(where, 0) == 0 ? why : where + ": " + why);
        }
        out.written = true;
        out.attempts = accepted.attempts;
        out.display_mode = s_.display_mode;
        x_text(s_, drawing_, draws_, 1);
        if (accepted.root_start) {
            out.root_start = true;
            // A question with placeholders shows them filled, as a plain task's does.
            out.question = s_.display_mode == "o" ? s_.question_text : accepted.root_question;
            out.expression = accepted.root_html;
        } else {
            out.question = tochka(s_.question_text);
            out.expression_cell = s_.display_mode != "o";
            if (out.expression_cell)
                out.expression = tochka(accepted.html);
        }
        out.pair_answer = s_.kl_sXY == 1;
        out.options_width = out.pair_answer ? 200 : s_.answer_rule == "v" ? 360 : 150;

        draws_.reseed_from_clock();
        Options options = build_options(s_, drawing_, draws_, record.options, accepted.answer.answer,
                                        accepted.answer.second, option_mode, accepted.roots, where);
        s_.answer_keys[counter] = options.key;
        out.options = options.texts;
        out.option_rules = options.rules;
        out.key = options.key;
        out.answer = accepted.answer.answer;
        out.second_answer = accepted.answer.second;
        out.asked = asked_answer(
            {record.type.answer, record.type.precision, accepted.answer, accepted.roots, out.question});
        if (option_mode != OptionMode::none && options.correct > 0) {
            out.keyed_options.push_back(static_cast<std::size_t>(options.correct - 1));
            if (option_mode == OptionMode::two_letters && options.second > 0)
                out.keyed_options.push_back(static_cast<std::size_t>(options.second - 1));
            out.keyed_in_order =
                out.keyed_options.size() == 2 && out.asked.kind == AskedAnswer::Kind::ordered;
        }
        if (!options.drawn_alike || !fixed_forms || round == max_rounds)
            break;
    }
    v.tasks.push_back(out);
}

} // namespace

Variant build_variant(ProgramState &s, RandomStream &draws, const std::filesystem::path &workdir,
                      bool no_options, bool answers_apart, const std::string &date,
                      const BlockTexts *blocks) {
    RecordingCanvas canvas(workdir);
    Services drawing{&canvas, workdir};
    VariantBuilder builder(s, drawing, draws, no_options, blocks);
    Variant &v = builder.v;

    if (s.nom_file == 1)
        draws.reseed_from_clock();
    v.nom_file = s.nom_file;
    v.number_text = plain_number(s.nom_file);
    v.date = date;
    s.answer_keys.fill("");

    for (int i = 1; i <= static_cast<int>(s.block_count); ++i)
        builder.block(i);

    v.vertical_answers = builder.last_rule_ == "v" && builder.last_mode_ == OptionMode::none;
    v.answers_separate = answers_apart;
    v.pictures = canvas.pictures();
    v.pictures_counted = s.n_pic;
    fill_content(v);
    return v;
}

// Moves the blocks, counted from 0 in the request, to places counted from 1 in the state. The
// number of blocks is checked before anything is stored.
ProgramState press_state(const PressRequest &request) {
    if (request.blocks.size() > static_cast<std::size_t>(ProgramState::max_blocks))
        throw Refused("a project holds at most " + std::to_string(ProgramState::max_blocks) +
                      " blocks, not " + std::to_string(request.blocks.size()));
    ProgramState s;
    s.block_count = static_cast<float>(request.blocks.size());
    for (std::size_t i = 0; i < request.blocks.size(); ++i) {
        const ProjectBlock &b = request.blocks[i];
        s.block_paths[i + 1] = b.path;
        for (std::size_t r = 0; r < b.selected.size(); ++r)
            s.block_selection[r][i + 1] = b.selected[r] ? 1.0f : 0.0f;
        s.block_selection[15][i + 1] = b.one_of ? 1.0f : 0.0f;
    }
    return s;
}

BlockTexts read_blocks(const PressRequest &request) {
    BlockTexts texts;
    for (const ProjectBlock &b : request.blocks) {
        if (texts.count(b.path) != 0)
            continue;
        std::filesystem::path file = fs_path(b.path);
        texts.emplace(b.path, block_text(read_file(file, block_caps), shown(file)));
    }
    return texts;
}

Variant build_variant(const PressRequest &request, std::uint64_t series_seed, int number,
                      const std::filesystem::path &workdir, const BlockTexts *blocks) {
    ProgramState s = press_state(request);
    s.nom_file = number;
    RandomStream draws = RandomStream::for_variant(series_seed, number);
    // Scripted draws apply to the first variant of the press; the others use their own stream
    // alone.
    if (number == request.first && !request.draws.empty())
        draws.set_script(request.draws);
    return build_variant(s, draws, workdir, request.no_options, request.answers_apart, request.date, blocks);
}

} // namespace varitask
