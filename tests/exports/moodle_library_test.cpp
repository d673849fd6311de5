// Banks of every shipped block, with and without options, read back: each question is of the type
// the answer its wording asks calls for, and keyed to that answer only.
#include "../kept_variants.h"
#include "core/cp1251.h"
#include "exports/moodle_export.h"
#include "readers.h"
#include "tasks/block_reader.h"
#include "variants/press.h"

#include "../tasks/temp_dir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace varitask {
namespace {

// Counts matches that do not overlap, walking the text from left to right.
int count_of(const QString &text, const QString &pattern) {
    QRegularExpression rx(pattern);
    int n = 0;
    for (auto it = rx.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

TEST(MoodleLibrary, EveryQuestionIsKeyedToTheAnswerItsWordingAsks) {
    const QRegularExpression number("^-?[0-9]+(\\.[0-9]+)?$");
    std::map<std::string, int> kinds_seen;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::path(VARITASK_DATA) / "blocks")) {
        if (entry.path().extension() != ".zbk")
            continue;
        for (bool no_options : {false, true}) {
            SCOPED_TRACE(entry.path().filename().string() + (no_options ? " without options" : ""));
            testing::TempDir dir;
            PressRequest r;
            ProjectBlock b;
            b.path = cp(entry.path().string());
            int count = static_cast<int>(read_block_header(entry.path()).count);
            for (int t = 0; t < count; ++t)
                b.selected[static_cast<std::size_t>(t)] = true;
            r.blocks = {b};
            r.no_options = no_options;
            r.count = 3;
            r.seed = 29;
            testing::Keep keep;
            auto bank = moodle_export(dir.path() / "bank.xml", "library");
            ASSERT_EQ(press_series(r, dir.path(), {&keep, bank.get()}).refusal, "");
            std::map<QString, const VariantTask *> tasks;
            for (const Variant &v : keep.variants)
                for (const VariantTask &t : v.tasks)
                    tasks[QString::fromStdString("Вариант " + v.number_text + ", задание " +
                                                 std::to_string(t.number))] = &t;
            for (const testing::Question &q : testing::read_bank(dir.path() / "bank.xml")) {
                if (q.type == "category")
                    continue;
                SCOPED_TRACE(q.name.toStdString());
                ASSERT_EQ(tasks.count(q.name), 1u);
                const VariantTask &t = *tasks[q.name];
                using Kind = AskedAnswer::Kind;
                const AskedAnswer &a = t.asked;
                for (const testing::Answer &answer : q.answers) {
                    if (q.type == "numerical") {
                        EXPECT_TRUE(number.match(answer.text.text).hasMatch())
                            << answer.text.text.toStdString();
                    }
                }
                const QString text = q.question.text;
                // Every formula is TeX in form: balanced braces, known commands only.
                for (auto it = QRegularExpression("\\\\\\( (.*?) \\\\\\)").globalMatch(text); it.hasNext();) {
                    QString tex = it.next().captured(1);
                    ++kinds_seen["formula"];
                    int depth = 0;
                    for (QChar c : tex) {
                        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
                        EXPECT_GE(depth, 0) << tex.toStdString();
                    }
                    EXPECT_EQ(depth, 0) << tex.toStdString();
                    for (auto command = QRegularExpression("\\\\([a-z]+)").globalMatch(tex);
                         command.hasNext();) {
                        QString name = command.next().captured(1);
                        EXPECT_TRUE(name == "frac" || name == "sqrt" || name == "le" || name == "ge" ||
                                    name == "cdot")
                            << name.toStdString();
                    }
                }
                for (auto it = QRegularExpression("NUMERICAL:=([^:}]*):").globalMatch(text); it.hasNext();) {
                    QString value = it.next().captured(1);
                    EXPECT_TRUE(number.match(value).hasMatch()) << value.toStdString();
                }
                if (!no_options && t.option_mode != OptionMode::none) {
                    if (t.keyed_in_order) {
                        ++kinds_seen["ordered options"];
                        EXPECT_EQ(q.type, "cloze");
                        EXPECT_EQ(count_of(text, "\\{1:MULTICHOICE:"), 2);
                    } else {
                        EXPECT_EQ(q.type, "multichoice");
                    }
                    continue;
                }
                bool fraction = !a.values.empty() && a.values[0].text.find('/') != std::string::npos;
                switch (a.kind) {
                case Kind::value:
                    ++kinds_seen[fraction ? "fraction" : "value"];
                    EXPECT_EQ(q.type, fraction ? "shortanswer" : "numerical");
                    if (!fraction) {
                        EXPECT_EQ(q.answers.size(), 1u) << "one root asked: one value accepted";
                    }
                    break;
                case Kind::ordered:
                case Kind::any_order:
                case Kind::pair:
                    ++kinds_seen["two values"];
                    EXPECT_EQ(q.type, "cloze");
                    EXPECT_EQ(count_of(text, "\\{1:(NUMERICAL|SHORTANSWER):"), 2) << "both values needed";
                    break;
                case Kind::pairs:
                    ++kinds_seen["pairs"];
                    EXPECT_EQ(q.type, "cloze");
                    EXPECT_EQ(count_of(text, "\\{1:(NUMERICAL|SHORTANSWER):"),
                              static_cast<int>(a.values.size()));
                    break;
                case Kind::no_solution:
                case Kind::any_number:
                    ++kinds_seen["words"];
                    EXPECT_EQ(q.type, "shortanswer");
                    EXPECT_GE(q.answers.size(), 4u);
                    break;
                case Kind::text:
                    EXPECT_EQ(q.type, "shortanswer");
                    break;
                }
            }
        }
    }
    for (const char *kind : {"value", "two values", "pairs", "words", "ordered options", "formula"})
        EXPECT_GT(kinds_seen[kind], 0) << "the library holds a task whose answer is " << kind;
}

} // namespace
} // namespace varitask
