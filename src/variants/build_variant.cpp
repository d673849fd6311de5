#include "variants/press.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/random_source.h"
#include "core/refused.h"
#include "placeholders/x_text.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"
#include "variants/attempts.h"
#include "variants/options.h"

namespace varitask {
namespace {

/// The answer flag of a type line as the builder uses it.
struct FlagMeaning {
    std::string answer_rule;
    int option_mode = 0;
    float kl_sXY = 0;
};

FlagMeaning answer_flag(const std::string &flag) {
    if (flag == "d")
        return {"b", 1, 0};
    if (flag == "x")
        return {"p", 1, 0};
    if (flag == "z")
        return {"p", 2, 0};
    if (flag == "e")
        return {"b", 2, 0};
    if (flag == "B")
        return {"b", 0, 1};
    return {flag, 0, 0};
}

/// The number text without its sign blank: 7 gives "7".
std::string plain_number(double value) {
    std::string text = num_to_text(value);
    return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

class VariantBuilder {
public:
    VariantBuilder(ProgramState &s, Services &drawing) : s_(s), drawing_(drawing) {}

    void block(int i);
    void task(FieldReader &reader, int block, int t);

    Variant v;

private:
    ProgramState &s_;
    Services &drawing_;
    PressMemory memory_;
    std::string last_rule_;
    int last_mode_ = 0;
    friend Variant varitask::build_variant(ProgramState &, Services &);
};

void VariantBuilder::block(int i) {
    const std::string &path = s_.block_paths[i];
    FieldReader reader(fs_path(path), FieldMode::block);
    // The header is no task's number line, even when its topic begins with digits.
    read_block_header(reader);

    auto &rows = s_.block_selection;
    const bool one_of = rows[15][i] == 1;
    std::array<float, 15> backup{};
    for (int r = 0; r < 15; ++r)
        backup[r] = rows[r][i];
    if (one_of) {
        int cnt = 0;
        for (int r = 0; r < 15; ++r)
            cnt += rows[r][i] == 1;
        int pick = random_source().pick(cnt);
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
        throw Refused(where + " would be task " + std::to_string(counter) + " of the variant; a variant holds at most " +
                      std::to_string(ProgramState::max_tasks_in_variant) + " tasks");
    s_.n_vop = t;
    s_.Text2 = cp("Задание №") + num_to_text(static_cast<double>(counter)) + "<br>";
    TaskRecord record = read_builder_record(reader, t);
    s_.Text2 += record.question;
    s_.task_template = record.task_template;
    s_.param_line = record.param_line;
    s_.answer_precision = record.type.precision;
    s_.display_mode = record.type.display;
    s_.restriction_text = record.restriction;
    FlagMeaning flag = answer_flag(record.type.answer);
    s_.answer_rule = flag.answer_rule;
    s_.kl_sXY = flag.kl_sXY;
    int option_mode = s_.form.Check5.ticked ? 2 : flag.option_mode;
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

    AcceptedTask accepted = run_attempts(s_, drawing_, out.keyword, record.type.shuffle, option_mode, memory_, where);
    out.written = true;
    out.attempts = accepted.attempts;
    out.display_mode = s_.display_mode;
    x_text(s_, drawing_, 1);
    if (accepted.root_start) {
        out.root_start = true;
        // A question with placeholders shows them filled, as a plain task's does.
        out.question = s_.display_mode == "o" ? s_.Text2 : accepted.root_question;
        out.expression = accepted.root_html;
    } else {
        out.question = tochka(s_.Text2);
        out.expression_cell = s_.display_mode != "o";
        if (out.expression_cell)
            out.expression = tochka(accepted.html);
    }
    out.options_width = s_.kl_sXY == 1 ? 200 : s_.answer_rule == "v" ? 360 : 150;

    random_source().reseed_from_clock();
    Options options = build_options(s_, drawing_, record.options, accepted.answer.answer, accepted.answer.second,
                                    option_mode, accepted.roots, where);
    s_.answer_keys[counter] = options.key;
    out.options = options.texts;
    out.key = options.key;
    out.answer = accepted.answer.answer;
    out.second_answer = accepted.answer.second;
    v.tasks.push_back(out);
}

} // namespace

Variant build_variant(ProgramState &s, Services &services) {
    RecordingCanvas canvas(services.workdir);
    Services drawing{&canvas, services.workdir};
    VariantBuilder builder(s, drawing);
    Variant &v = builder.v;

    if (s.kl_vhoda == 0 && s.form.Check6.ticked) {
        s.kl_vhoda = 1;
        v.new_answers_document = true;
    }
    if (s.nom_file == 1)
        random_source().reseed_from_clock();
    v.nom_file = s.nom_file;
    v.number_text = plain_number(s.nom_file);
    v.date = s.form.Text6.caption;
    double written = text_to_number(s.form.Text3.caption) + 1;
    s.form.Text3.caption = plain_number(written);
    s.nom_file = written + 1;
    s.answer_keys.fill("");

    for (int i = 1; i <= static_cast<int>(s.block_count); ++i)
        builder.block(i);

    v.vertical_answers = builder.last_rule_ == "v" && builder.last_mode_ == 2;
    v.answers_separate = s.form.Check6.ticked;
    v.pictures = canvas.pictures();
    fill_content(v);
    return v;
}

} // namespace varitask
