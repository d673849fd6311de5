// The preview's step as the engine takes it: which task, which page, and which steps may follow.
#include "tasks/preview.h"

#include "core/cp1251.h"
#include "core/drawing.h"
#include "core/files.h"
#include "tasks/project_tables.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

using testing::TempDir;

// The steps share one state and run in order: each starts from the task the one before it left in
// n_vop, so a row can't be moved or removed alone.
TEST(PreviewStep, ThePageSaysWhichStepsMayFollow) {
    TempDir dir;
    std::string block = cp("Тема|3\r\n");
    // Three complete records whose questions are q1, q2 and q3, so the page's text shows which
    // task was taken.
    for (int t = 1; t <= 3; ++t)
        block += std::to_string(t) + "\r\n!q" + std::to_string(t) +
                 "\r\n&ax+b=0\r\n%a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;"
                 "gs=1;gz=1;\r\n$kv_urv n 2 n p n\r\nnd\r\n";
    block += "end\r\n";
    ProgramState s;
    // Opening the block leaves n_vop at 0, which is why the first "previous" has nowhere to go.
    append_block(s, path_text(dir.write("three.zbk", block)));
    RecordingCanvas canvas(dir.path());
    Services services{&canvas, dir.path()};
    // A fixed seed makes the drawn numbers the same on every run.
    RandomStream draws(7);

    // A step beyond either end shows no page and leaves n_vop alone. After the failed "next" at
    // task 3, "previous" therefore goes to 2, not 3.
    struct Step {
        PreviewStep step;
        int task;      // n_vop after the step
        bool shown;    // a page is shown
        bool back, on; // the steps the page allows
    } steps[] = {
        {PreviewStep::previous, 0, false, false, false}, // nothing previewed yet
        {PreviewStep::next, 1, true, true, true},
        {PreviewStep::next, 2, true, true, true},
        {PreviewStep::next, 3, true, true, false},
        {PreviewStep::next, 3, false, false, false}, // past the last task
        {PreviewStep::previous, 2, true, true, true},
        {PreviewStep::previous, 1, true, false, true},
        {PreviewStep::previous, 1, false, false, false}, // at task 1
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.step == PreviewStep::next ? "next to " : "previous to ") +
                     std::to_string(step.task));
        std::optional<PreviewPage> page = preview_step(s, services, draws, step.step);
        EXPECT_EQ(s.n_vop, step.task);
        ASSERT_EQ(page.has_value(), step.shown);
        if (!page)
            continue;
        EXPECT_EQ(page->back, step.back);
        EXPECT_EQ(page->on, step.on);
        // For task 2 the page must begin with the heading "Задание 2" and then "q2<br>". The
        // equation after it depends on the draws and is not compared.
        std::string start = "<body bgcolor=#FFFFFF><h2>Задание " + std::to_string(step.task) + "</h2>q" +
                            std::to_string(step.task) + "<br><p>";
        std::string document = to_utf8(page->document);
        EXPECT_EQ(document.substr(0, start.size()), start);
        // The closing tag is 7 characters long.
        EXPECT_EQ(document.substr(document.size() - 7), "</body>");
    }
}

} // namespace
} // namespace varitask
