#include "press_fixture.h"

#include "core/number.h"
#include "tasks/block_reader.h"

#include <algorithm>

namespace varitask::testing {
namespace {

int count_of(const std::vector<std::string> &lines, const std::string &text) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string &l) { return l.find(text) != std::string::npos; }));
}

TEST_F(PressTest, FirstPressOfOnePlainTaskWritesEveryFragment) {
    TaskText t;
    // With a single option the right answer can stand only at A, whatever order the options are
    // put in. The default line fixes a = 2 and b = -6, so the equation is 2x-6=0 and its root 3 is
    // the one list item.
    t.options = {"пр"};
    add_block(block("b.zbk", {t}), {1});
    PressOutcome r = press();
    // An empty refusal means success. The assertion ends the test here, since the documents read
    // below would not exist after a refusal.
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(r.written, std::vector<std::filesystem::path>{workdir / "kro1.html"});
    // The whole document in order: heading, task table, empty answer sheet for the pupil,
    // separator, then the key. The first two literals are joined into one line.
    std::vector<std::string> expected = {
        "<head><meta http-equiv='Content-Type' content='text/html; charset=windows-1251'><title>Проект по "
        "генерации уравнений</title></head>",
        "<h4>Вариант теста1 * * * 21.12.2005</h4>",
        "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0 width=700>",
        "<TR ALIGN=center><th>Задание № 1<br>Решите уравнение:<br></th>",
        "<td width=330 align=center valign=top>  2<b>x</b>-6=0  </td>",
        "<td width=150 align=left><ol type=A>",
        "<b>Ответы</b>",
        "<li> 3</ol></td>",
        "</tr></body></TABLE>",
        "<h4>Правильные ответы внесите в ниже приведенную таблицу</h4>",
        "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0 bordercolor=#000000>",
        "<TR ALIGN=center><th> Номера заданий</th>",
        "<td align=center> 1</td>",
        "</tr><TR ALIGN=center><th>Правильный ответ</th>",
        "<td><pre>     </pre> </td>",
        "</tr></body></TABLE>",
        "<h5>____________________________________________________</h5>",
        "<h4>Вариант теста  1 * * * 21.12.2005</h4>",
        "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0>",
        "<TR ALIGN=center><th> Номера заданий</th>",
        "<td> 1</td>",
        "</tr><TR ALIGN=center><th>Правильный ответ</th>",
        "<td>A</td>",
        "</tr></body></TABLE>",
    };
    EXPECT_EQ(lines("kro1.html"), expected);
    EXPECT_EQ(s.form.Text3.caption, "1");
    // Text3 shows the number of the variant just written, while nom_file already holds the number
    // for the next one.
    EXPECT_EQ(s.engine.nom_file, 2);
    // The keys are indexed by the task's number in the variant, starting at 1.
    EXPECT_EQ(s.engine.answer_keys[1], "A");
    EXPECT_TRUE(s.form.Command3.enabled);
}

TEST_F(PressTest, TasksAreNumberedAcrossBlocksInOrder) {
    std::vector<TaskText> tasks(5);
    for (int i = 0; i < 5; ++i)
        tasks[static_cast<std::size_t>(i)].question = "Задача " + std::to_string(i + 1);
    // The order of these calls sets the numbering: tasks 2 and 5 of the first block become 1 and
    // 2, then the three tasks of the second become 3, 4 and 5. That is why number 5 carries the
    // question "Задача 3".
    add_block(block("one.zbk", tasks), {2, 5});
    add_block(block("two.zbk", {tasks[0], tasks[1], tasks[2]}), {1, 2, 3});
    ASSERT_EQ(press().refusal, "");
    std::vector<std::string> doc = lines("kro1.html");
    EXPECT_EQ(count_of(doc, "<th>Задание № 1<br>Задача 2<br>"), 1);
    EXPECT_EQ(count_of(doc, "<th>Задание № 2<br>Задача 5<br>"), 1);
    EXPECT_EQ(count_of(doc, "<th>Задание № 5<br>Задача 3<br>"), 1);
    EXPECT_EQ(count_of(doc, "<td align=center> "), 5) << "one answer sheet column per task";
}

TEST_F(PressTest, OneOfTheSelectedTakesOneAndRestoresTheSelection) {
    std::vector<TaskText> tasks(4);
    for (int i = 0; i < 4; ++i)
        tasks[static_cast<std::size_t>(i)].question = "Задача " + std::to_string(i + 1);
    // The last argument ticks Check3 in place of Check2, so each press takes a single task out of
    // 1, 3 and 4; the unticked task 2 must never appear.
    add_block(block("b.zbk", tasks), {1, 3, 4}, true);
    auto before = s.engine.block_selection;
    for (int press_no = 0; press_no < 6; ++press_no) {
        ASSERT_EQ(press().refusal, "");
        std::vector<std::string> doc = lines("kro" + std::to_string(press_no + 1) + ".html");
        EXPECT_EQ(count_of(doc, "<th>Задание №"), 1);
        EXPECT_EQ(count_of(doc, "Задача 2"), 0);
    }
    EXPECT_EQ(s.engine.block_selection, before);
    // Rows count from 0, so task 1 is row 0 and the unticked task 2 is row 1. Row 15 lies beyond
    // the tasks and holds 1 for this block, added in the one-of mode.
    EXPECT_EQ(s.engine.block_selection[15][1], 1);
    EXPECT_EQ(s.engine.block_selection[0][1], 1);
    EXPECT_EQ(s.engine.block_selection[1][1], 0);
}

TEST_F(PressTest, OneOfTheSelectedWithNoneTickedContributesNothing) {
    add_block(block("b.zbk", {TaskText{}, TaskText{}}), {}, true);
    // Having nothing to choose from is no reason to refuse: the document is still written, without
    // a task.
    ASSERT_EQ(press().refusal, "");
    EXPECT_EQ(count_of(lines("kro1.html"), "<th>Задание №"), 0);
}

TEST_F(PressTest, SeriesWritesUntilTheCountIsReached) {
    add_block(block("b.zbk", {TaskText{}}), {1});
    s.form.Check4.ticked = true;
    s.form.Text5.caption = "3";
    std::vector<int> bar; // the bar's width at each repaint: the variant just written shows
    WindowPress how;
    // The callback reads the bar through the shared state, so the width must be updated before the
    // callback runs; otherwise the list would lag one variant behind.
    how.progress = [&](const Variant &, int, int) { bar.push_back(s.form.shape7_width); };
    PressOutcome r = press(how);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(r.variants_written, 3);
    int full = s.form.shape6_width;
    // The product is taken before the division, which matters for rounding: with a full width of
    // 101 the second value is 202 / 3 = 67, whereas doubling 101 / 3 would give 66.
    EXPECT_EQ(bar, (std::vector<int>{full / 3, full * 2 / 3, full}));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(std::filesystem::exists(workdir / ("kro" + std::to_string(n) + ".html")));
    EXPECT_FALSE(std::filesystem::exists(workdir / "kro4.html"));
    EXPECT_EQ(s.form.Text3.caption, "3");
    EXPECT_EQ(s.form.shape7_width, s.form.shape6_width);
    // Text5 not above Text3: one variant only.
    ASSERT_EQ(press().variants_written, 1);
    EXPECT_EQ(s.form.Text3.caption, "4");
}

TEST_F(PressTest, SkippedKindKeepsItsNumberAndAnEmptyKey) {
    TaskText inequality;
    inequality.expression = "ax+b]0";
    inequality.type = "$kv_ner n c n n 1";
    add_block(block("b.zbk", {inequality, TaskText{}}), {1, 2});
    // A kind that is left out does not refuse the press and does not shift the numbers: the second
    // task keeps number 2, so the sheet and the key stay in step.
    ASSERT_EQ(press().refusal, "");
    std::vector<std::string> doc = lines("kro1.html");
    EXPECT_EQ(count_of(doc, "<th>Задание № 1"), 0);
    EXPECT_EQ(count_of(doc, "<th>Задание № 2"), 1);
    // The last three lines are the two key cells and the closing of the table, so the first cell
    // belongs to the skipped task and must be empty.
    std::vector<std::string> tail(doc.end() - 3, doc.end());
    EXPECT_EQ(tail[0], "<td></td>");
    EXPECT_EQ(tail[1].substr(0, 4), "<td>");
    EXPECT_NE(tail[1], "<td></td>");
}

TEST_F(PressTest, NoOptionsStillWritesTheCaption) {
    add_block(block("b.zbk", {TaskText{}}), {1});
    s.form.Check5.ticked = true;
    ASSERT_EQ(press().refusal, "");
    std::vector<std::string> doc = lines("kro1.html");
    auto caption = std::find(doc.begin(), doc.end(), "<b>Ответы</b>");
    // Must stop the test when the caption is missing, because the next line reads the element
    // after it.
    ASSERT_NE(caption, doc.end());
    // The table closes straight after the caption, so no list is opened. The key then holds the
    // answer itself, with its leading space, in place of a letter.
    EXPECT_EQ(*(caption + 1), "</tr></body></TABLE>");
    EXPECT_EQ(s.engine.answer_keys[1], " 3");
}

TEST_F(PressTest, DisplayModeOHasNoExpressionCell) {
    TaskText t;
    // A01 is filled with b, here -6. It takes one of the two spaces after it along, so the text
    // reads "-6 = 6" with single spaces.
    t.question = "Найдите x если A01  = 6.";
    t.expression = "x+b=0";
    t.type = "$kv_urv n c o n 1";
    add_block(block("b.zbk", {t}), {1});
    ASSERT_EQ(press().refusal, "");
    std::vector<std::string> doc = lines("kro1.html");
    EXPECT_EQ(count_of(doc, "<td width=330"), 0);
    EXPECT_EQ(count_of(doc, "<th>Задание № 1<br>Найдите x если -6 = 6.<br></th>"), 1);
}

TEST_F(PressTest, AnswersDocumentCollectsEveryPressAndIsWholeAfterEach) {
    add_block(block("b.zbk", {TaskText{}}), {1});
    s.form.Check6.ticked = true;
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(press().refusal, "");
        // Reading inside the loop shows that the document is complete after each press, since
        // lines also checks that it ends with CR LF. The variant's own document must then carry no
        // answer section.
        std::vector<std::string> answers = lines("kro_otv.html");
        EXPECT_EQ(count_of(answers, "<h5>"), n);
        EXPECT_EQ(count_of(answers, "<h4>Вариант теста  " + std::to_string(n) + " * * *"), 1);
        EXPECT_EQ(count_of(lines("kro" + std::to_string(n) + ".html"), "<h5>"), 0);
    }
    // A new project closes it: the next press starts a new one.
    new_project(s, "22.12.2005");
    add_block(block("b.zbk", {TaskText{}}), {1});
    ASSERT_EQ(press().refusal, "");
    // The earlier document had three sections, so a count of 1 shows that it was begun again and
    // not continued.
    EXPECT_EQ(count_of(lines("kro_otv.html"), "<h5>"), 1);
}

TEST_F(PressTest, AnswersAfterTheSheetWhenNotApart) {
    add_block(block("b.zbk", {TaskText{}}), {1});
    ASSERT_EQ(press().refusal, "");
    std::vector<std::string> doc = lines("kro1.html");
    auto sheet =
        std::find(doc.begin(), doc.end(), "<h4>Правильные ответы внесите в ниже приведенную таблицу</h4>");
    auto answers =
        std::find(doc.begin(), doc.end(), "<h5>____________________________________________________</h5>");
    EXPECT_LT(sheet, answers);
    EXPECT_FALSE(std::filesystem::exists(workdir / "kro_otv.html"));
}

TEST_F(PressTest, FractionAnswersWithoutOptionsGoInAColumn) {
    TaskText t;
    t.options = {"vпрx=A01 ;;"};
    t.type = "$kv_urv n n o v 1";
    add_block(block("b.zbk", {t}), {1});
    // Without options the key shows the answer text, with A01 filled by b = -6. For this type it
    // is laid out as one row per task under a common heading row, not as one cell per task side by
    // side.
    s.form.Check5.ticked = true;
    ASSERT_EQ(press().refusal, "");
    std::vector<std::string> doc = lines("kro1.html");
    EXPECT_EQ(count_of(doc, "<TR ALIGN=center><th> Номера заданий</th><th> Правильный ответ</th></TR>"), 1);
    EXPECT_EQ(count_of(doc, "<tr><td> 1</td><td>x=-6; </td></tr>"), 1);
}

TEST_F(PressTest, RootTaskRowAndOnlyTheAcceptedPicture) {
    TaskText t;
    t.question = "Решите уравнение:";
    t.options = {"пр", "a", "a", "a"};
    // sqrt(x + a) = x + c: a drawn from 1..5, c from 1..10; most draws have no root.
    t.expression = "{ch}{12/sq/x+a\\}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }";
    // A letter's first number is how many values it can take and its s number is the lowest one:
    // c=10;cs=1 gives 1 to 10, and a count of 0 fixes the letter at its s value. The pair a = 3, c
    // = 1 has the root 1, while a = 1, c = 10 leads to a negative discriminant and no root.
    t.params = "%a=5;as=1;b=0;bs=1;c=10;cs=1;d=0;ds=1;e=0;es=1;f=0;fs=1;fz=1;g=0;gs=1;gz=1;";
    t.type = "$sq1urv n c n n 1";
    add_block(block("b.zbk", {t}), {1});
    ASSERT_EQ(press().refusal, "");
    std::vector<std::string> doc = lines("kro1.html");
    EXPECT_EQ(count_of(doc, "<TR ALIGN=center><td width=550>Задание № 1<br>Решите уравнение:<br>"
                            "<img src='ImageF/www 1.bmp'></td><td>"),
              1);
    EXPECT_TRUE(std::filesystem::exists(workdir / "ImageF" / "www 1.bmp"));
    EXPECT_FALSE(std::filesystem::exists(workdir / "ImageF" / "www 2.bmp"));
    // Draws that were thrown away must not use up picture numbers, or the link in the document and
    // the file on disk would drift apart.
    EXPECT_EQ(s.engine.n_pic, 1);
}

TEST_F(PressTest, SeededPressesRepeatByteForByte) {
    TaskText root;
    root.expression = "{ch}{12/sq/x+a\\}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }";
    root.params = "%a=5;as=1;b=0;bs=1;c=10;cs=1;d=0;ds=1;e=0;es=1;f=0;fs=1;fz=1;g=0;gs=1;gz=1;";
    root.type = "$sq1urv n n n n 1";
    TaskText plain;
    plain.params = "%a=18;as=2;b=18;bs=-20;c=10;cs=1;d=10;ds=-10;e=20;es=-10;f=70;fs=1;fz=1;g=1;gs=1;gz=1;";
    plain.type = "$kv_urv n n n n 1";
    std::filesystem::path b = block("b.zbk", {root, plain});
    auto written = [&] {
        WindowState fresh;
        start_up(fresh, "21.12.2005");
        // The state must start afresh for the second run. Otherwise the press would write
        // kro2.html, and kro1.html would be compared with itself.
        s = fresh;
        add_block(b, {1, 2});
        seed = 1;
        // An ASSERT cannot be used here: it returns without a value, and this lambda returns one.
        EXPECT_EQ(press().refusal, "");
        return std::vector<std::string>{TempDir::read(workdir / "kro1.html"),
                                        TempDir::read(workdir / "ImageF" / "www 1.bmp")};
    };
    std::vector<std::string> first = written();
    EXPECT_EQ(written(), first);
}

/// A refused press leaves no file, no counter and no selection changed.
class RefusedPress : public PressTest {
protected:
    void expect_nothing_changed(const WindowState &before, const std::string &message_part) {
        PressOutcome r = press();
        EXPECT_NE(r.refusal.find(message_part), std::string::npos) << r.refusal;
        EXPECT_EQ(r.variants_written, 0);
        EXPECT_EQ(s.form.Text3.caption, before.form.Text3.caption);
        EXPECT_EQ(s.engine.nom_file, before.engine.nom_file);
        EXPECT_EQ(s.engine.n_pic, before.engine.n_pic);
        EXPECT_EQ(s.engine.block_selection, before.engine.block_selection);
        EXPECT_TRUE(std::filesystem::is_empty(workdir / "ImageF"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(workdir), {}), 1)
            << "only ImageF is left";
    }
};

TEST_F(RefusedPress, TaskNotInTheBlock) {
    // The header promises three tasks but only two records follow, so the third can be ticked and
    // is missed only on the press. It would be second in the variant, yet the message uses its
    // number in the block, 3.
    add_block(block("b.zbk", {TaskText{}, TaskText{}}, 3), {1, 3});
    expect_nothing_changed(s, "task 3");
}

TEST_F(RefusedPress, AttemptBoundNamesTheFailingCheck) {
    TaskText never_whole;
    never_whole.expression = "ax+c=0"; // c / a with a from 2..19 and c = 1: never a whole number
    never_whole.params = "%a=18;as=2;b=0;bs=1;c=0;cs=1;d=0;ds=1;e=0;es=1;f=0;fs=1;fz=1;g=0;gs=1;gz=1;";
    std::vector<TaskText> tasks = {TaskText{}, never_whole};
    tasks[1].options = {"пр", "a"};
    // a root task first: its picture must not be left behind either
    tasks[0].expression = "{ch}{12/sq/x+a\\}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }";
    tasks[0].type = "$sq1urv n n n n 1";
    add_block(block("b.zbk", tasks), {1, 2});
    expect_nothing_changed(s,
                           "b.zbk, task 2: no draw of its numbers passed the checks in 10000 attempts; the "
                           "check that kept failing: the answer must be a whole number");
}

TEST_F(RefusedPress, MoreThanTwentyTasks) {
    std::vector<TaskText> fifteen(15);
    std::vector<int> all;
    for (int t = 1; t <= 15; ++t)
        all.push_back(t);
    add_block(block("one.zbk", fifteen), all);
    add_block(block("two.zbk", fifteen), all);
    // Each block alone stays within the limit with 15 tasks; only the sum of 30 breaks it.
    expect_nothing_changed(s, "at most 20 tasks");
}

TEST_F(RefusedPress, UnwritableWorkingFolder) {
    add_block(block("b.zbk", {TaskText{}}), {1});
    std::filesystem::path folder = workdir;
    // Only the services are pointed at the missing folder. The count at the end runs over the real
    // one, where ImageF must stay the single entry, so the press may not create the missing folder
    // either.
    services.workdir = folder / "missing";
    WindowState before = s;
    PressOutcome r = press();
    EXPECT_NE(r.refusal.find("cannot be written"), std::string::npos) << r.refusal;
    EXPECT_EQ(s.form.Text3.caption, before.form.Text3.caption);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(RefusedPress, SeriesStopsAtTheRefusedVariantAndKeepsTheWrittenOnes) {
    // The second variant's document cannot be written: a folder stands in its place.
    std::filesystem::path b = block("b.zbk", {TaskText{}});
    add_block(b, {1});
    s.form.Check4.ticked = true;
    s.form.Text5.caption = "3";
    WindowPress how;
    how.progress = [&](const Variant &, int, int) {
        std::filesystem::create_directory(workdir / "kro2.html");
    };
    PressOutcome r = press(how);
    EXPECT_EQ(r.variants_written, 1);
    EXPECT_NE(r.refusal.find("kro2.html cannot be written"), std::string::npos) << r.refusal;
    EXPECT_EQ(s.form.Text3.caption, "1");
    EXPECT_TRUE(std::filesystem::exists(workdir / "kro1.html"));
    EXPECT_TRUE(std::filesystem::is_directory(workdir / "kro2.html"));
    EXPECT_FALSE(std::filesystem::exists(workdir / "kro3.html"));
}

TEST_F(RefusedPress, ABlockGoneBeforeThePressRefusesItWithTheFile) {
    std::filesystem::path b = block("b.zbk", {TaskText{}});
    add_block(b, {1});
    // The file goes after its tasks were added, so the refusal shows that the press reads the
    // block again and does not rely on what was loaded on opening.
    std::filesystem::remove(b);
    expect_nothing_changed(s, "does not exist");
}

} // namespace
} // namespace varitask::testing
