#include "window/preview.h"

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/files.h"
#include "core/operation.h"
#include "core/random_stream.h"
#include "engine/kv_ur.h"
#include "window/window_ops.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using testing::TempDir;

// Each letter has a count and a lowest value: a=18;as=2 gives 2 to 19 and b=18;bs=-20 gives -20 to
// -3, so neither can be 0. The leading percent sign is left out because kv_ur takes the line
// without it; block_of adds it for the file.
const char *const params =
    "a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;";

/// One task record of a block: question lines, template and type line as written in the file.
struct Task {
    // The text includes its own line mark, so a test can give several question lines or mix in
    // lines of another kind.
    std::string question = "!q";
    std::string tpl = "ax+b=0";
    std::string type = "$kv_urv n 2 n p n";
};

/// A block of the given tasks, windows-1251 on disk (the texts are given in UTF-8).
std::string block_of(const std::vector<Task> &tasks) {
    std::string text = cp("Тема") + "|" + std::to_string(tasks.size()) + "\r\n";
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        text += std::to_string(t + 1) + "\r\n";
        // The order of the lines is part of the format: question, options, template, numbers,
        // type, restriction. Only the question and the template pass through cp here, as the other
        // parts are plain ASCII.
        text += cp(tasks[t].question) + "\r\n#option\r\n&" + cp(tasks[t].tpl) + "\r\n%" + params + "\r\n";
        text += tasks[t].type + "\r\nnd\r\n";
    }
    return text + "end\r\n";
}

/// What kv_ur shows for `text` when the stream was seeded with `seed` and reseeded once, as a
/// preview step reseeds.
std::string engine_text(const std::string &text, std::uint64_t seed) {
    ProgramState t;
    t.display_mode = "n";
    RandomStream draws(seed);
    // Despite the name, the result has to be the same for the same seed, or the expected text
    // could not match the preview's.
    draws.reseed_from_clock();
    return kv_ur(t, draws, text, params);
}

class Preview : public ::testing::Test {
protected:
    /// Opens a block through the activation hand-off, as the chooser leaves it.
    void open(const std::vector<Task> &tasks) {
        // Both fields must be set before on_activate, which acts on them. The growing number gives
        // each block its own file, so opening a second one does not overwrite the first.
        s.Text8 = "0";
        s.Text4 = path_text(dir.write("block" + std::to_string(++opened) + ".zbk", block_of(tasks)));
        ASSERT_EQ(on_activate(s), "");
    }

    std::string next() {
        return run_operation(s, [&](WindowState &w) { preview_next(w, services, draws); });
    }
    std::string previous() {
        return run_operation(s, [&](WindowState &w) { preview_previous(w, services, draws); });
    }

    /// The buttons as (Command1, Command2) enabled.
    std::pair<bool, bool> buttons() const { return {s.form.Command1.enabled, s.form.Command2.enabled}; }

    std::string html() const { return to_utf8(s.form.html); }

    // The folder must stay above the canvas and the services: members are initialised in the order
    // of declaration, and both take its path.
    TempDir dir;
    RecordingCanvas canvas{dir.path()};
    Services services{&canvas, dir.path()};
    RandomStream draws{7}; ///< the preview's stream
    WindowState s;
    int opened = 0;
};

TEST_F(Preview, StepsThroughTheBlockAndSetsTheButtons) {
    open({{"!один"}, {"!два"}, {"!три"}});
    // Opening shows no task yet, so only Next is available; the first call of next leads to task
    // 1.
    EXPECT_EQ(buttons(), std::make_pair(false, true)); // after the opening
    // The same task can leave different buttons: reached by Next, task 1 has Previous enabled, but
    // reached by Previous it has it disabled. The steps build on each other and cannot be
    // reordered.
    struct Step {
        bool next;
        int task;
        std::pair<bool, bool> buttons;
    } steps[] = {
        {true, 1, {true, true}},  {true, 2, {true, true}},   {true, 3, {true, false}},
        {false, 2, {true, true}}, {false, 1, {false, true}}, {true, 2, {true, true}},
    };
    // The empty first entry lets the task number serve as the index.
    const char *questions[] = {"", "один", "два", "три"};
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.next ? "next to " : "previous to ") + std::to_string(step.task));
        ASSERT_EQ(step.next ? next() : previous(), "");
        EXPECT_EQ(s.engine.n_vop, step.task);
        EXPECT_EQ(buttons(), step.buttons);
        EXPECT_EQ(to_utf8(s.engine.question_text),
                  "<h2>Задание " + std::to_string(step.task) + "</h2>" + questions[step.task] + "<br>");
    }
}

TEST_F(Preview, PreviousAtTaskOneChangesNothing) {
    open({{}, {}});
    ASSERT_EQ(next(), "");
    WindowState before = s;
    // A copy of the stream continues with the same numbers. If the next draw of both is equal at
    // the end, the refused step back took nothing from the original.
    RandomStream draws_before = draws;
    EXPECT_EQ(previous(), "");
    EXPECT_EQ(s.engine.n_vop, 1);
    EXPECT_EQ(s.form.html, before.form.html);
    EXPECT_EQ(s.engine.question_text, before.engine.question_text);
    EXPECT_EQ(s.engine.coef_A1, before.engine.coef_A1);
    EXPECT_EQ(s.engine.coef_A0, before.engine.coef_A0);
    EXPECT_EQ(buttons(), std::make_pair(before.form.Command1.enabled, before.form.Command2.enabled));
    EXPECT_EQ(draws.next(), draws_before.next()); // not even reseeded
}

TEST_F(Preview, ABlockOfOneTask) {
    open({{}});
    ASSERT_EQ(next(), "");
    EXPECT_EQ(s.engine.n_vop, 1);
    // The only task is also the last, so Next is disabled at once, while Previous stays enabled
    // after a forward step.
    EXPECT_EQ(buttons(), std::make_pair(true, false));
    std::string shown = s.form.html;
    EXPECT_EQ(previous(), "");
    EXPECT_EQ(s.engine.n_vop, 1);
    EXPECT_EQ(s.form.html, shown);
    EXPECT_EQ(next(), ""); // Next is disabled there; called anyway it changes nothing either
    EXPECT_EQ(s.engine.n_vop, 1);
    EXPECT_EQ(s.form.html, shown);
}

TEST_F(Preview, EveryStepDrawsNewNumbers) {
    open({{}, {}});
    ASSERT_EQ(next(), "");
    // Compared with the later view of the same task 1, so the heading is equal and only new
    // numbers can make the two differ.
    std::string first = s.form.html;
    ASSERT_EQ(next(), "");
    ASSERT_EQ(previous(), "");
    EXPECT_EQ(s.engine.n_vop, 1);
    EXPECT_NE(s.form.html, first);
}

TEST_F(Preview, TheLevelOpensTheDocument) {
    // The level is the 17th character of the type line: in "$kv_urv n 2 n p n" the final n. A
    // shorter line gives the same white background as n, and a character without a colour is put
    // out as it stands.
    struct Case {
        const char *type, *start;
    } cases[] = {
        {"$kv_urv n 2 n p n", "<body bgcolor=#FFFFFF><h2>"},
        {"$kv_urv n 2 n p", "<body bgcolor=#FFFFFF><h2>"}, // shorter than 17
        {"$kv_urv n 2 n p 1", "<body bgcolor=#D0D0D0><h2>"},
        {"$kv_urv n 2 n p 2", "<body bgcolor=#66CCFF><h2>"},
        {"$kv_urv n 2 n p 3", "<body bgcolor=#99FF99><h2>"},
        {"$kv_urv n 2 n p 4", "<body bgcolor=#FF9999><h2>"},
        {"$kv_urv n 2 n p 5", "<body bgcolor=#FFA600><h2>"},
        {"$kv_urv n 2 n p 7", "7<h2>"}, // the bare character, no body tag
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        open({{"!q", "ax+b=0", c.type}});
        ASSERT_EQ(next(), "");
        EXPECT_EQ(html().substr(0, std::string(c.start).size()), c.start);
    }
}

TEST_F(Preview, TheDocumentOfAnEquation) {
    open({{"!Решите уравнение\r\n*заметка\r\n!Вторая строка", "ax^2+bx+c=0", "$kv_urv n 2 n p 3"}});
    ASSERT_EQ(next(), "");
    // The seed 7 is that of the fixture's stream, and this is its first step, so one reseed on
    // each side leads to the same numbers. The two question lines are joined by a line break.
    std::string expected =
        "<body bgcolor=#99FF99><h2>Задание 1</h2>Решите уравнение<br>Вторая строка<br><p>" +
        to_utf8(engine_text("ax^2+bx+c=0", 7)) + "</body>";
    EXPECT_EQ(html(), expected); // the option and the other line are skipped
    EXPECT_EQ(s.engine.display_mode, "n");
    EXPECT_EQ(s.engine.answer_rule, "p");
    EXPECT_EQ(s.engine.param_line, params);
    EXPECT_EQ(s.engine.kl_new, 0);
}

TEST_F(Preview, InequalitiesShowTheirSign) {
    struct Case {
        const char *keyword, *tpl;
        // The engine works on equations: the relation is turned into "=" for it and put back in
        // the text it returns. The bracket signs stand for the relations that allow equality,
        // shown underlined. In "ax<b]0" the bracket is taken as the relation, so the "<" stays in
        // the engine's input.
        std::vector<std::pair<const char *, const char *>> halves; // kv_ur input, shown sign
    } cases[] = {
        {"kv_ner", "ax^2+bx+c]0", {{"ax^2+bx+c=0", "<u>></u>"}}},
        {"kv_ner", "ax+b[0", {{"ax+b=0", "<u><</u>"}}},
        {"kv_ner", "ax+b>0", {{"ax+b=0", ">"}}},
        {"kv_ner", "ax<b]0", {{"ax<b=0", "<u>></u>"}}}, // "]" before "<"
        {"kv_nrs", "ax+b>0|cx+d[0", {{"ax+b=0", ">"}, {"cx+d=0", "<u><</u>"}}},
        {"kv_urs", "ax+b=0|cx+d=0", {{"ax+b=0", "="}, {"cx+d=0", "="}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tpl);
        open({{"!q", c.tpl, std::string("$") + c.keyword + " n 2 n p n"}});
        ASSERT_EQ(next(), "");
        // The halves draw one after the other from the same reseeded stream.
        ProgramState t;
        t.display_mode = "n";
        // One stream serves both halves with a single reseed in front. Reseeding for the second
        // half would give it other numbers than the preview shows.
        RandomStream halves(7);
        halves.reseed_from_clock();
        std::string result;
        for (const auto &[equation, sign] : c.halves) {
            std::string text = kv_ur(t, halves, equation, params);
            text.replace(text.find('='), 1, sign);
            result += (result.empty() ? "" : "<br>") + text;
        }
        EXPECT_EQ(html(), "<body bgcolor=#FFFFFF><h2>Задание 1</h2>q<br><p>" + result + "</body>");
        // The step has moved the preview's stream on, so it is set back for the next case, whose
        // expected text again starts from seed 7.
        draws.set_seed(7);
    }
}

TEST_F(Preview, DisplayXExpandsTheTemplateAndShowsTheQuestionOnly) {
    open({{"!Решите A11 x+A01 =0", "ax+b=0", "$kv_urv n 2 x p 2"}});
    ASSERT_EQ(next(), "");
    // The letter x in the type line is carried on as mode "o", and kl_new is what still sets it
    // apart from a task written with o.
    EXPECT_EQ(s.engine.display_mode, "o");
    EXPECT_EQ(s.engine.kl_new, 1);
    ASSERT_NE(s.engine.coef_A1[1], 0); // a from 2..19, drawn by zalepa and kept by kv_ur
    std::string question = to_utf8(s.engine.question_text);
    EXPECT_EQ(question.find("A11"), std::string::npos);
    EXPECT_EQ(html(), "<body bgcolor=#66CCFF>" + question + "</body>");
    EXPECT_EQ(html().find("<p>"), std::string::npos);
}

TEST_F(Preview, DisplayOFillsTheQuestionAndHidesTheEngineText) {
    open({{"!x^2+A11 x=0", "ax^2+bx=0", "$kv_urv n 2 o p 1"}});
    ASSERT_EQ(next(), "");
    EXPECT_EQ(s.engine.kl_new, 0);
    std::string question = to_utf8(s.engine.question_text);
    EXPECT_EQ(question.find("A11"), std::string::npos);
    EXPECT_NE(question.find("<sup>2</sup>"), std::string::npos);
    EXPECT_EQ(html(), "<body bgcolor=#D0D0D0>" + question + "</body>");
}

TEST_F(Preview, AFractionalTaskShowsItsPicture) {
    open({{"!Решите", "{ch}{12/x+a}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }", "$dr_urv n 2 n p n"}});
    ASSERT_EQ(next(), "");
    EXPECT_EQ(html(), "<body bgcolor=#FFFFFF><h2>Задание 1</h2>Решите<br><p><img src='www_2.bmp'></body>");
    const PictureFile *picture = canvas.find("www_2.bmp");
    // The pointer is used on the next line, so a missing picture has to end the test here.
    ASSERT_NE(picture, nullptr); // written through the services' canvas
    EXPECT_GT(picture->width, 0);
    // The task leaves two pictures on the canvas although the document links only the second.
    EXPECT_NE(canvas.find("www_1.bmp"), nullptr);
}

TEST_F(Preview, ARefusedStepNamesTheBlockAndTaskAndChangesNothing) {
    struct Case {
        const char *why;
        std::string block;
        const char *message;
    } cases[] = {
        {"bad markup", block_of({{}, {"!q", "{12/x}{zn}{1}{dr/=}", "$dr_urv n 2 n p n"}}),
         "task 2: the formula"},
        {"half without its sign", block_of({{}, {"!q", "ax+b>0|cx+d", "$kv_nrs n 2 n p n"}}),
         "task 2: the inequality"},
        {"system without a bar", block_of({{}, {"!q", "ax+b=0", "$kv_urs n 2 n p n"}}),
         "task 2: the template"},
        {"no relation sign", block_of({{}, {"!q", "ax+b", "$kv_ner n 2 n p n"}}), "task 2: the inequality"},
        {"task missing", cp("Тема|2\r\n1\r\n!q\r\n&ax+b=0\r\n%") + params + "\r\n$kv_urv\r\nnd\r\nend\r\n",
         "task 2 (no line begins with its number)"},
        {"end inside the record",
         cp("Тема|2\r\n1\r\n!q\r\n&ax+b=0\r\n%") + params + "\r\n$kv_urv\r\nnd\r\n2\r\n!q\r\nend\r\n",
         "task 2: \"end\" at line 10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        s.Text8 = "0";
        // The cases share one file name, so each opening has to take the new content of a path
        // already used.
        std::filesystem::path file = dir.write("refused.zbk", c.block);
        s.Text4 = path_text(file);
        ASSERT_EQ(on_activate(s), "");
        ASSERT_EQ(next(), "");
        // The canvas is shared by the cases and may hold earlier pictures, so the count is
        // compared with this value and not with 0.
        std::size_t pictures = canvas.pictures().size();
        WindowState before = s;

        // The document, question, number and buttons of task 1 must still be there after this
        // call, because a refused step has to leave the window usable.
        std::string message = next();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(s.engine.n_vop, 1);
        EXPECT_EQ(s.form.html, before.form.html);
        EXPECT_EQ(s.engine.question_text, before.engine.question_text);
        EXPECT_EQ(buttons(), std::make_pair(before.form.Command1.enabled, before.form.Command2.enabled));
        EXPECT_EQ(canvas.pictures().size(), pictures); // no picture written
    }
}

TEST_F(Preview, TheBlockOpenedLastIsPreviewed) {
    open({{"!первый"}});
    // No step is taken between the two openings, so the second block must replace the first one
    // completely, with the preview starting at its first task.
    open({{"!второй"}, {"!ещё"}});
    ASSERT_EQ(next(), "");
    EXPECT_NE(html().find("второй"), std::string::npos);
}

TEST_F(Preview, WithoutABlockTheStepIsRefused) {
    // A started window without a block: the step must come back with a message, and the task
    // number must stay at 0.
    start_up(s, "01.01.2026");
    EXPECT_NE(next(), "");
    EXPECT_EQ(s.engine.n_vop, 0);
}

} // namespace
} // namespace varitask
