#include "tasks/preview.h"

#include "core/canvas.h"
#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/files.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "engine/inequality.h"
#include "engine/kv_ur.h"
#include "fractions/dr_ur.h"
#include "placeholders/x_text.h"
#include "placeholders/zalepa.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"
#include "tasks/task_kinds.h"

#include <utility>

namespace varitask {
namespace {

/// Moves n_vop; false when the step ends without a change (back at task 1, or on past the last
/// task, which the window never asks for).
bool move(ProgramState &s, PreviewStep step) {
    if (step == PreviewStep::next) {
        if (s.n_vop >= s.kol)
            return false;
        s.n_vop += 1;
        return true;
    }
    if (s.n_vop <= 1)
        return false;
    s.n_vop -= 1;
    return true;
}

/// The two halves of a system, at the first "|".
std::pair<std::string, std::string> halves(const std::string &tpl, const char *kind) {
    std::size_t bar = tpl.find('|');
    if (bar == std::string::npos)
        throw Refused("the template \"" + to_utf8(tpl) + "\" of a " + kind +
                      " has no \"|\" between its two parts");
    return {tpl.substr(0, bar), tpl.substr(bar + 1)};
}

/// The engine result of the template by its type keyword.
std::string result_by_keyword(ProgramState &s, Services &services, RandomStream &draws,
                              const std::string &keyword, const std::string &tpl) {
    const std::string &p = s.param_line;
    const TaskKind *kind = find_task_kind(keyword);
    KindEngine engine = kind != nullptr ? kind->engine : KindEngine::kv_ur;
    bool two_parts = kind != nullptr && kind->system;
    if (engine == KindEngine::inequality && !two_parts)
        return inequality(s, draws, tpl, p);
    if (engine == KindEngine::inequality) {
        auto [left, right] = halves(tpl, "system of inequalities");
        InequalitySign sign; // the left half's sign is where the right half starts from
        std::string shown = inequality(s, draws, left, p, sign) + "<br>";
        return shown + inequality(s, draws, right, p, sign);
    }
    if (engine == KindEngine::dr_ur)
        return dr_ur(s, services, draws, tpl, p);
    if (two_parts) {
        auto [left, right] = halves(tpl, "system of equations");
        std::string shown = kv_ur(s, draws, left, p) + "<br>";
        return shown + kv_ur(s, draws, right, p);
    }
    return kv_ur(s, draws, tpl, p); // "kv_urv" and every other keyword
}

/// The body tag that tells the level; any other character stands bare in its place.
std::string body_tag(const std::string &level) {
    static const struct {
        const char *level, *tag;
    } tags[] = {{"n", "<body bgcolor=#FFFFFF>"}, {"1", "<body bgcolor=#D0D0D0>"},
                {"2", "<body bgcolor=#66CCFF>"}, {"3", "<body bgcolor=#99FF99>"},
                {"4", "<body bgcolor=#FF9999>"}, {"5", "<body bgcolor=#FFA600>"}};
    for (const auto &t : tags)
        if (level == t.level)
            return t.tag;
    return level;
}

/// The pictures the step drew go to their files only once the step has completed, so a refused
/// step leaves the pictures on disk as they were.
void write_pictures(const RecordingCanvas &drawn, Services &services) {
    std::vector<PictureFile> pictures = drawn.pictures();
    if (pictures.empty())
        return;
    if (services.canvas == nullptr)
        throw Refused("the task's formula cannot be drawn: there is no picture surface");
    for (const PictureFile &picture : pictures) {
        std::filesystem::path file = fs_path(picture.name);
        if (file.is_relative())
            file = services.workdir / file;
        replay(picture.drawing, *services.canvas);
        if (picture.width == 0 && picture.height == 0)
            services.canvas->save(file);
        else
            services.canvas->save_part(file, picture.width, picture.height);
    }
}

} // namespace

std::optional<PreviewPage> preview_step(ProgramState &s, Services &services, RandomStream &draws,
                                        PreviewStep step) {
    if (s.block_count < 1 || s.block_count > ProgramState::max_blocks)
        throw Refused("no task block is open: open a block before paging through its tasks");
    if (!move(s, step))
        return std::nullopt;
    draws.reseed_from_clock();
    PreviewPage page;
    if (step == PreviewStep::next) {
        page.on = s.n_vop != s.kol;
        page.back = true;
    } else {
        page.on = true;
        page.back = s.n_vop != 1;
    }

    int n = static_cast<int>(s.n_vop);
    s.question_text = "<h2>" + cp("Задание") + num_to_text(s.n_vop) + "</h2>";

    // The block opened last, searched from its start; closed before the engines run.
    std::filesystem::path block = fs_path(s.block_paths[static_cast<int>(s.block_count)]);
    TaskRecord record;
    {
        FieldReader reader(block, FieldMode::block);
        record = read_preview_record(reader, n);
    }
    s.question_text += record.question;
    std::string tpl = record.task_template;
    s.param_line = record.param_line;
    s.display_mode = record.type.display;
    s.answer_rule = record.type.answer;

    RecordingCanvas drawn(services.workdir);
    Services drawing{&drawn, services.workdir};
    std::string result;
    try {
        s.kl_new = 0;
        if (s.display_mode == "x") {
            s.display_mode = "o";
            s.kl_new = 1;
            zalepa(s, draws, tpl, s.param_line);
        }
        result = result_by_keyword(s, drawing, draws, record.type.keyword, tpl);
        if (s.display_mode == "o")
            x_text(s, drawing, draws, 0);
    } catch (const Refused &refused) {
        throw Refused(shown(block) + ", task " + std::to_string(n) + ": " + refused.what());
    }

    std::string document = body_tag(record.type.level) + s.question_text;
    if (s.display_mode != "o")
        document += "<p>" + result;
    page.document = document + "</body>";
    write_pictures(drawn, services);
    return page;
}

} // namespace varitask
