#include "exports/moodle_export.h"

#include "core/cp1251.h"
#include "exports/keys.h"
#include "exports/moodle_answers.h"
#include "exports/painter_canvas.h"
#include "readers.h"
#include "series_fixture.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace varitask {
namespace {

using testing::Answer;
using testing::Question;
using testing::read_bank;
using testing::Text;

QString q8(const std::string &utf8) {
    return QString::fromStdString(utf8);
}
// For texts taken from a variant, which are cp1251; q8 is for the literals of this file.
QString q1251(const std::string &cp1251) {
    return QString::fromStdString(to_utf8(cp1251));
}

class MoodleExportTest : public ::testing::Test {
protected:
    // Writes one bank and returns its records in file order, category records among the questions.
    // The file is read only after finish, which must report exactly this one path.
    std::vector<Question> export_series(const std::vector<Variant> &series, const std::string &project,
                                        bool pictures = true) {
        std::filesystem::path file = dir.path() / "банк.xml";
        auto bank = moodle_export(file, project, pictures);
        for (const Variant &v : series)
            bank->add(v);
        EXPECT_EQ(bank->finish(), std::vector<std::filesystem::path>{file});
        return read_bank(file);
    }

    // A member, so each test gets a folder of its own: gtest builds a new fixture object for every
    // test.
    testing::TempDir dir;
};

// Variants are added one at a time, yet each category must appear once with variants 1, 2 and 3
// under it in order, so the export has to regroup the series by task.
TEST_F(MoodleExportTest, ACategoryPerTaskHoldsAQuestionPerVariant) {
    std::vector<Variant> series = testing::fixture_series(3);
    std::vector<Question> bank = export_series(series, cp("Квадратные уравнения"));
    // Tasks 1..5 are written; task 6 is a kind the press skips and gets no category.
    std::vector<QString> seen;
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("task " + std::to_string(k));
        // The category path is the course's top category, then the project, then the task.
        QString category = q8("$course$/top/Квадратные уравнения/Задание ") + QString::number(k);
        std::vector<QString> names;
        // Counts the category records themselves; a question carries the same category path, so
        // the type tells them apart.
        int headers = 0;
        for (const Question &q : bank) {
            if (q.category != category)
                continue;
            if (q.type == "category")
                ++headers;
            else
                names.push_back(q.name);
        }
        EXPECT_EQ(headers, 1);
        std::vector<QString> expected;
        for (int n = 1; n <= 3; ++n)
            expected.push_back(q8("Вариант ") + QString::number(n) + q8(", задание ") + QString::number(k));
        EXPECT_EQ(names, expected);
    }
    for (const Question &q : bank)
        EXPECT_FALSE(q.category.endsWith(q8("Задание 6")));
}

TEST_F(MoodleExportTest, OptionsAreMultichoiceInTheirOrderWithTheKeyedOneAtFull) {
    std::vector<Variant> series = testing::fixture_series(3);
    std::vector<Question> bank = export_series(series, cp("Проект"));
    std::size_t at = 0;
    for (const Question &q : bank) {
        if (q.type == "category")
            continue;
        // Questions come task by task, variant by variant.
        const VariantTask *task = nullptr;
        const Variant *variant = nullptr;
        for (const Variant &v : series)
            for (const VariantTask &t : v.tasks)
                if (q.name ==
                    q8("Вариант ") + q1251(v.number_text) + q8(", задание ") + QString::number(t.number))
                    task = &t, variant = &v;
        ASSERT_TRUE(task) << q.name.toStdString();
        ++at;
        if (task->option_mode == OptionMode::none)
            continue;
        SCOPED_TRACE(q.name.toStdString());
        EXPECT_EQ(q.type, "multichoice");
        EXPECT_EQ(q.shuffle, "0");
        EXPECT_EQ(q.numbering, "ABCD");
        ASSERT_EQ(q.answers.size(), task->options.size());
        std::vector<std::size_t> keyed = keyed_options(*task);
        for (std::size_t k = 0; k < q.answers.size(); ++k) {
            bool right = std::find(keyed.begin(), keyed.end(), k) != keyed.end();
            if (keyed.size() == 1) {
                EXPECT_EQ(q.single, "true");
                EXPECT_EQ(q.answers[k].fraction, right ? "100" : "0");
            } else {
                EXPECT_EQ(q.single, "false");
                EXPECT_EQ(q.answers[k].fraction, right ? "50" : "-50");
            }
            if (q.answers[k].text.files.empty()) {
                EXPECT_EQ(q.answers[k].text.text, q1251(task->options[k]));
            }
        }
        int full = 0;
        for (const Answer &a : q.answers)
            if (a.fraction == "100") {
                ++full;
                EXPECT_EQ(a.text.text, q1251(task->options[keyed.front()]));
            }
        EXPECT_EQ(full, keyed.size() == 1 ? 1 : 0);
        (void)variant;
    }
    EXPECT_EQ(at, 15u);
}

TEST_F(MoodleExportTest, WithoutOptionsNumbersAreNumericalWithTheirToleranceAndTextsShortAnswers) {
    std::vector<Question> bank = export_series(testing::fixture_series(2), cp("Проект"));
    // Gives a pointer into bank, or null when no question has the name, so every caller asserts it
    // before use.
    auto find = [&bank](const char *name) -> const Question * {
        for (const Question &q : bank)
            if (q.name == q8(name))
                return &q;
        return nullptr;
    };
    const Question *numerical = find("Вариант 1, задание 5");
    ASSERT_TRUE(numerical);
    EXPECT_EQ(numerical->type, "numerical");
    // The key also names the second root after "!"; the question asks for one root: only the
    // asked one is right.
    ASSERT_EQ(numerical->answers.size(), 1u);
    // The bank holds a decimal point, whatever sign the pupil sees elsewhere.
    EXPECT_EQ(numerical->answers[0].text.text, "2.5");
    EXPECT_EQ(numerical->answers[0].fraction, "100");
    EXPECT_EQ(numerical->answers[0].tolerance, "0.050000001"); // one decimal: half a unit of it
    const Question *text = find("Вариант 2, задание 5");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, "shortanswer");
    EXPECT_EQ(text->usecase, "0");
    ASSERT_GE(text->answers.size(), 5u) << "the usual ways of writing it";
    EXPECT_EQ(text->answers[0].text.text, q8("нет решения"));
    // Gathered in a set because only the first wording has a fixed place; the others may come in
    // any order.
    std::set<QString> forms;
    for (const Answer &a : text->answers) {
        EXPECT_EQ(a.fraction, "100");
        forms.insert(a.text.text);
    }
    for (const char *form : {"нет решений", "нет корней", "решений нет", "корней нет"})
        EXPECT_EQ(forms.count(q8(form)), 1u) << form;
}

TEST(MoodleTolerance, FollowsThePrecisionFlag) {
    struct Case {
        std::string precision, answer;
        const char *type, *value, *tolerance;
        bool rounded = false; // the question asks for hundredths
    } cases[] = {
        {"c", " 4", "numerical", "4", "0"},
        {"0", "-7", "numerical", "-7", "0"},
        {"2", " 1.25", "numerical", "1.25", "0.005000001"},            // half a unit of the second decimal
        {"3", " 1.25", "numerical", "1.25", "0.000500001"},            // of the third
        {"n", " 2.5", "numerical", "2.5", "0.000005001"},              // a short decimal: as it is
        {"n", " .66666", "numerical", "0.66666", "0.005000001", true}, // no short decimal: to hundredths
        // sqrt(1407), a hair from 37.51: no short decimal either
        {"n", " 37.5099986670221", "numerical", "37.5099986670221", "0.005000001", true},
        {"n", cp("любое число"), "shortanswer", "любое число", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.precision + " " + c.answer);
        testing::TempDir dir;
        Variant v = testing::fixture_variant(1);
        v.tasks.resize(1);
        v.tasks[0].option_mode = OptionMode::none;
        v.tasks[0].key = c.answer;
        v.tasks[0].precision = c.precision;
        v.tasks[0].answer = c.answer;
        testing::ask(v.tasks[0], "n");
        fill_content(v);
        auto bank = moodle_export(dir.path() / "b.xml", "p");
        bank->add(v);
        bank->finish();
        std::vector<Question> read = read_bank(dir.path() / "b.xml");
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1].type, c.type);
        ASSERT_GE(read[1].answers.size(), 1u);
        EXPECT_EQ(read[1].answers[0].text.text, q8(c.value));
        EXPECT_EQ(read[1].answers[0].tolerance, c.tolerance);
        if (std::string(c.type) == "numerical") {
            EXPECT_EQ(read[1].answers.size(), 1u);
        }
        // A question whose answer is accepted to hundredths says so.
        EXPECT_EQ(read[1].question.text.contains(q8("Ответ округлите до сотых.")), c.rounded);
    }
}

// Checks texts and files both ways: each picture named in a text travels with it, and each file
// that travels is named there. Question texts and answer texts go through the same check.
TEST_F(MoodleExportTest, EveryPictureTheTextUsesIsEmbeddedAsAPngAtTwiceTheScreenSizeAndNoOther) {
    std::vector<Variant> series = testing::fixture_series(2);
    std::vector<Question> bank = export_series(series, cp("Проект"));
    // Captures the file name after the placeholder, up to a quote, a space or the end of the tag.
    const QRegularExpression use("@@PLUGINFILE@@/([^\"' >]+)");
    const QRegularExpression safe_name("^[A-Za-z0-9_.]+$");
    int files = 0;
    auto check = [&](const Text &t) {
        std::set<QString> used;
        for (auto it = use.globalMatch(t.text); it.hasNext();)
            used.insert(it.next().captured(1));
        std::set<QString> carried;
        for (const auto &[name, bytes] : t.files) {
            carried.insert(name);
            EXPECT_TRUE(safe_name.match(name).hasMatch()) << name.toStdString();
            QImage image;
            // A failed ASSERT leaves only this lambda, so the remaining texts are still checked.
            // It also needs the lambda to return nothing.
            ASSERT_TRUE(image.loadFromData(bytes, "PNG")) << name.toStdString();
            // The text shows it at the screen size of the picture, the file has twice as many pixels;
            // the formula stands beside it as text.
            QRegularExpression size(QRegularExpression::escape(name) +
                                    "\" alt=\"[^\"<>]+\" width=\"(\\d+)\" height=\"(\\d+)\"");
            QRegularExpressionMatch m = size.match(t.text);
            ASSERT_TRUE(m.hasMatch()) << t.text.toStdString();
            EXPECT_EQ(image.width(), 2 * m.captured(1).toInt());
            EXPECT_EQ(image.height(), 2 * m.captured(2).toInt());
            ++files;
        }
        // Equal sets rule out both a broken link and a file that no text shows.
        EXPECT_EQ(used, carried) << t.text.toStdString();
        // The sets above hide a repeated name, so the counts are compared as well.
        EXPECT_EQ(t.file_order.size(), t.files.size()) << "a file carried twice";
    };
    for (const Question &q : bank) {
        check(q.question);
        for (const Answer &a : q.answers)
            check(a.text);
    }
    // Per variant: the root task's and task 4's question pictures and one option picture.
    EXPECT_EQ(files, 6);
    // The root picture of variant 1 is 80 x 59 pixels on the screen: the PNG is 160 x 118.
    QImage png;
    ASSERT_TRUE(png.loadFromData(picture_png(series[0].pictures[0]), "PNG"));
    EXPECT_EQ(png.size(), picture_pixels(series[0].pictures[0]) * 2);
}

// The cells show which markup survives. Named signs become numeric entities, but &nbsp; stays.
// Paragraphs turn into line breaks between them, a size of +1 becomes 4, colour and span are
// dropped, and a header cell becomes a plain cell in bold. "&amp;" becomes a bare "&" only where
// no entity would arise: "&amp;lt;" keeps its form, or it would be shown as "<".
TEST_F(MoodleExportTest, AQuestionIsWrittenAsHtmlFromItsContent) {
    struct Case {
        const char *cell, *html;
    } cases[] = {
        // The brace of a system, as the help page teaches it, goes through as written.
        {"<table align=center><tr><td><font size=6>{</font></td><td>x + y =  7<br>x - y =  "
         "3</td></tr></table><br>",
         "<table align=center><tr><td><font size=6>{</font></td><td>x + y =  7<br>x - y =  "
         "3</td></tr></table><br>"},
        {"x &le; 2<sup>&minus;1</sup>", "x &#8804; 2<sup>&#8722;1</sup>"},
        {"<b><i>x</i></b><sub>1</sub><u>y</u>", "<b><i>x</i></b><sub>1</sub><u>y</u>"},
        {"<p>a</p><p>b</p>", "a<br>b"},
        {"<font color=red size=+1>k</font> <span>l</span>", "<font size=4>k</font> l"},
        {"a&nbsp;b &amp; &amp;lt; &", "a&nbsp;b & &amp;lt; &"},
        {"<table border=1><tr><th>h</th><td>c</td></tr></table>",
         "<table border=1><tr><td><b>h</b></td><td>c</td></tr></table>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        Variant v = testing::fixture_variant(1);
        v.tasks.resize(1);
        v.tasks[0].question = cp(c.cell);
        fill_content(v);
        std::vector<Question> bank = export_series({v}, cp("Проект"));
        // The single task gives one category record and one question.
        ASSERT_EQ(bank.size(), 2u);
        // The question cell, then the expression in a paragraph of its own.
        EXPECT_EQ(bank[1].question.text, q8(c.html) + "<p>  11<b>x</b><sup>2</sup>-19<b>x</b>+ 3=0  </p>");
    }
}

// The cell mixes what could break the file or its meaning: "]]>", which ends a CDATA section,
// control characters that XML forbids, a bare "<" and "&", and a typed file placeholder.
TEST_F(MoodleExportTest, WhateverAnAuthorTypedTheBankIsWellFormed) {
    Variant v = testing::fixture_variant(1);
    v.tasks[0].question = cp(
        "Задание № 1<br>a < b & c ]]> d ]]]]> \x01\x02 e \"q\" 'x' @@PLUGINFILE@@/x.png <![CDATA[ y ]]><br>");
    v.tasks[0].options[1] = cp("]]>&lt;");
    // The first picture is not among the variant's, the second is, and its tag is in capitals with
    // double quotes.
    v.tasks[2].question = "<img src='ImageF/none.bmp'> <IMG SRC=\"ImageF/www 1.bmp\">";
    fill_content(v);
    std::vector<Question> bank = export_series({v}, cp("Алгебра / 9 <класс> & \"А\""));
    ASSERT_GT(bank.size(), 2u);
    // A slash separates categories in the path, so the one in the project name is doubled; the
    // slashes around the name stay single.
    EXPECT_EQ(bank[0].category, q8("$course$/top/Алгебра // 9 <класс> & \"А\"/Задание 1"));
    const Question &first = bank[1];
    // A "<" that starts no tag is text, as a browser shows it; "<![CDATA[ ...>" shows nothing there.
    EXPECT_EQ(
        first.question.text,
        q8("Задание № 1<br>a &lt; b & c ]]> d ]]]]>  e \"q\" 'x' "
           "&#64;&#64;PLUGINFILE&#64;&#64;/x.png <br><p>  11<b>x</b><sup>2</sup>-19<b>x</b>+ 3=0  </p>"));
    // The typed placeholder is written with &#64; for each "@", so it stays text and calls for no
    // file.
    EXPECT_TRUE(first.question.files.empty());
    EXPECT_EQ(first.answers[1].text.text, q8("]]>&lt;"));
    // A picture the press did not leave is dropped; one it did is embedded, whatever the tag's case.
    for (const Question &q : bank)
        if (q.name == q8("Вариант 1, задание 3")) {
            EXPECT_EQ(q.question.files.size(), 1u);
            EXPECT_FALSE(q.question.text.contains("none"));
        }
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

// Called without the picture argument, the export writes formulas as TeX between \( and \). The
// raw XML is searched instead of the parsed questions, so a file element or placeholder anywhere
// in the bank would be found.
TEST(MoodleFormulas, AreTexForTheFilterUnlessPicturesAreAsked) {
    testing::TempDir dir;
    auto bank = moodle_export(dir.path() / "tex.xml", "p");
    for (const Variant &v : testing::fixture_series(1))
        bank->add(v);
    bank->finish();
    std::string xml = testing::TempDir::read(dir.path() / "tex.xml");
    EXPECT_EQ(xml.find("<file "), std::string::npos) << "no picture travels with TeX";
    EXPECT_EQ(xml.find("@@PLUGINFILE@@"), std::string::npos);
    // Task 2's root and task 4's fractions, typeset by the site.
    EXPECT_NE(xml.find("\\( \\frac{\\sqrt{x+1}}{x-1}=2 \\)"), std::string::npos) << xml;
    EXPECT_NE(xml.find("\\( \\frac{x}{x+2}=\\frac{3}{x} \\)"), std::string::npos);
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

TEST(MoodleCloze, LabelsEachFieldAsTheWordingNamesIt) {
    using Kind = AskedAnswer::Kind;
    auto asked = [](Kind kind, std::vector<double> values, std::vector<std::string> labels) {
        AskedAnswer a;
        a.kind = kind;
        a.precision = Precision::whole;
        for (double v : values)
            a.values.push_back({std::to_string(static_cast<int>(v)), v});
        for (const std::string &l : labels)
            a.labels.push_back(cp(l));
        return a;
    };
    struct Row {
        AskedAnswer asked;
        const char *html, *note;
    } rows[] = {
        {asked(Kind::ordered, {8, -3}, {"больший", "меньший"}),
         "<p>больший корень: {1:NUMERICAL:=8:0}</p><p>меньший корень: {1:NUMERICAL:=-3:0}</p>", ""},
        // A word problem: the values themselves, no x the pupil never saw.
        {asked(Kind::ordered, {4, 5}, {"меньшее значение", "большее значение"}),
         "<p>меньшее значение: {1:NUMERICAL:=4:0}</p><p>большее значение: {1:NUMERICAL:=5:0}</p>", ""},
        {asked(Kind::any_order, {8, -3}, {}),
         "<p>x<sub>1</sub> = {1:NUMERICAL:=-3:0}</p><p>x<sub>2</sub> = {1:NUMERICAL:=8:0}</p>",
         "Запишите корни в порядке возрастания."},
        {asked(Kind::pairs, {5, 4, 4, 5}, {}),
         "<p>x<sub>1</sub> = {1:NUMERICAL:=4:0} ; y<sub>1</sub> = {1:NUMERICAL:=5:0}</p>"
         "<p>x<sub>2</sub> = {1:NUMERICAL:=5:0} ; y<sub>2</sub> = {1:NUMERICAL:=4:0}</p>",
         "Запишите решения в порядке возрастания x."},
    };
    for (const Row &r : rows) {
        ClozeFields f = cloze_fields(r.asked);
        EXPECT_EQ(f.html, r.html);
        EXPECT_EQ(f.note, r.note);
    }
}

} // namespace
} // namespace varitask
