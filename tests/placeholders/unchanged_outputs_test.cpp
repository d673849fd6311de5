// The placeholder engines after their passes were made linear in the length of the text give
// exactly what they gave before: each is compared with its reference model (the engine as it
// was) on many random texts made of the pieces its rules look for, and on long texts.
#include "reference_models.h"

#include "core/random_stream.h"
#include "core/refused.h"
#include "engine/param_line.h"
#include "placeholders/formula_segments.h"
#include "placeholders/fraction_reduction.h"
#include "placeholders/scan_placeholders.h"
#include "placeholders/template_placeholders.h"
#include "placeholders/zalepa.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace varitask {
namespace {

/// Texts of up to `most` pieces, now and then with a random byte between them.
class Texts {
public:
    // The seed alone fixes the whole sequence, because the standard specifies the output of
    // std::mt19937 exactly. A text that fails in one run therefore turns up again at the same
    // round of the next, as long as the pieces and their order stay the same.
    Texts(std::vector<std::string> pieces, unsigned seed) : pieces_(std::move(pieces)), random_(seed) {}

    std::string next(int most) {
        std::string text;
        // Taking the remainder by most + 1 lets both ends occur: most = 20 gives 0 to 20 pieces,
        // so empty texts are tried too. A value of -1 would make the divisor zero.
        int count = static_cast<int>(random_() % static_cast<unsigned>(most + 1));
        for (int k = 0; k < count; ++k) {
            // About one slot in twelve gets an arbitrary byte instead of a piece, which may be a
            // NUL or lie above 127. This is why texts are built as std::string and not as C
            // strings.
            if (random_() % 12 == 0)
                text += static_cast<char>(random_() % 256);
            else
                text += pieces_[random_() % pieces_.size()];
        }
        return text;
    }

private:
    std::vector<std::string> pieces_;
    std::mt19937 random_;
};

/// Coefficient tables with a value of every kind in the entries that placeholders can name.
ProgramState tables_state() {
    ProgramState s;
    const double values[] = {0, 3, -2, 0.5, -7.25, 12, 0, 1, -1, 1e-5};
    // Entry 0 of every table stays unfilled. For k from 1 to 9 each index expression runs through
    // 1 to 9 once in a different order, so one index names different values in the four tables: k
    // = 4 gives A0 = -7.25, A1 = -values[6], a negative zero, A2 = values[2] = -2 and As =
    // values[8] / 3, about -0.333.
    for (std::size_t k = 1; k <= 9; ++k) {
        s.coef_A0[k] = values[k];
        s.coef_A1[k] = -values[10 - k];
        s.coef_A2[k] = values[(k * 3) % 10];
        // Dividing by 3 before narrowing gives most entries a fraction that a float can only hold
        // rounded, so a difference in how single precision is handled shows up in the output.
        s.coef_As[k] = static_cast<float>(values[(k * 7) % 10] / 3);
    }
    return s;
}

const std::vector<std::string> placeholder_pieces = {
    "A01", "A02", "A1",   "A27",  "As3", "A09", "A0", "/s", "/v", "/p",    "/d",
    "/z",  "/m",  "}",    "{",    " ",   "x",   "3",  "12", "-",  "+",     ".5",
    "^2",  "r/",  "{dr/", "<br>", "A",   "s",   "/",  "A2", "9}", "/mA01}"};

TEST(UnchangedOutputs, FractionReduction) {
    Texts texts({"{ch}{12/",   "{zn}{12/",
                 "{zn}{1",     "}",
                 "{dr/=}",     "{dr/+}",
                 "{dr/-}",     "0",
                 " 0",         "  0  ",
                 "0 ",         "4",
                 "6",          "12",
                 "-",          "+",
                 " ",          "x",
                 "{",          "|",
                 "{ch}{14/",   "12345678901234",
                 "-x",         "}{s/2}",
                 "{zn}{12+}",  "{zn}{1}",
                 "{ch}{12/0}", "{ch}{12/6x}",
                 "{zn}{12/4}", "{ch}1{2/0}",
                 "{ch}{1"},
                1);
    for (int round = 0; round < 40000; ++round) {
        std::string text = texts.next(24);
        SCOPED_TRACE("\"" + text + "\"");
        ASSERT_EQ(reduce_fractions(text), reference::fractions::reduce_fractions(text));
    }
}

TEST(UnchangedOutputs, TemplatePlaceholders) {
    Texts texts(placeholder_pieces, 2);
    for (int round = 0; round < 4000; ++round) {
        std::string text = texts.next(20);
        SCOPED_TRACE("\"" + text + "\"");
        ProgramState s = tables_state(), model = s;
        ASSERT_EQ(fill_template_placeholders(s, text),
                  reference::templates::fill_template_placeholders(model, text));
        ASSERT_EQ(s.krok, model.krok);
    }
}

TEST(UnchangedOutputs, Zalepa) {
    Texts texts({"a",   "b",  "c",      "d",    "e", "f",  "g",   "x",   "x^2",  "x^",
                 "^2",  "(",  ")",      "+",    "-", "--", "+-",  "=",   " ",    "/d",
                 "A01", "A1", "/sA02}", "/p3}", "}", "2",  "a^2", "b^3", "(x+a)"},
                3);
    for (int round = 0; round < 4000; ++round) {
        std::string tpl = texts.next(16);
        SCOPED_TRACE("\"" + tpl + "\"");
        ProgramState s = tables_state(), model = s;
        std::string a = tpl, b = tpl;
        RandomStream draws(static_cast<std::uint64_t>(round)), model_draws(static_cast<std::uint64_t>(round));
        std::string result = zalepa(s, draws, a, fixed_param_line);
        std::string expected = reference::letters::zalepa(model, model_draws, b, fixed_param_line);
        ASSERT_EQ(result, expected);
        ASSERT_EQ(a, b);
        ASSERT_EQ(s.coef_A2, model.coef_A2);
        ASSERT_EQ(s.coef_A1, model.coef_A1);
        ASSERT_EQ(s.coef_A0, model.coef_A0);
        ASSERT_EQ(s.coef_As, model.coef_As);
        ASSERT_EQ(s.krok, model.krok);
    }
}

TEST(UnchangedOutputs, FormulaSegments) {
    Texts texts({"&", "&nbsp;", " | ", " |", "| ", "|", " ", "x", "{ch}{12/1}", "&amp;"}, 4);
    int counter = 0;
    // The running number makes the order and count of the calls part of the output: a first call
    // with "x" yields "<img 1:x>". An extra or swapped call thus shows even where the contents are
    // alike.
    auto picture = [&counter](const std::string &content) {
        return "<img " + std::to_string(++counter) + ":" + content + ">";
    };
    for (int round = 0; round < 4000; ++round) {
        std::string text = texts.next(20);
        SCOPED_TRACE("\"" + text + "\"");
        counter = 0;
        std::string result = detail::replace_formula_segments(text, picture);
        // The numbering must restart before the model runs, otherwise its first picture would
        // carry on from the engine's last number and the strings would differ.
        counter = 0;
        ASSERT_EQ(result, reference::segments::replace_formula_segments(text, picture));
    }
}

TEST(UnchangedOutputs, Scanner) {
    Texts texts(placeholder_pieces, 5);
    for (int round = 0; round < 4000; ++round) {
        std::string text = texts.next(20);
        SCOPED_TRACE("\"" + text + "\"");
        for (ScanMode mode : {ScanMode::question, ScanMode::answer}) {
            // The state is built anew for each mode, so krok left by the question pass can't hide
            // a difference in the answer pass.
            ProgramState s = tables_state(), model = s;
            ScanResult result = scan_placeholders_with_rest(s, text, mode);
            ScanResult expected = reference::scanner::scan_placeholders_with_rest(model, text, mode);
            ASSERT_EQ(result.text, expected.text);
            ASSERT_EQ(result.rest, expected.rest);
            ASSERT_EQ(s.krok, model.krok);
        }
    }
}

/// `unit` repeated to about `bytes`.
std::string repeated(const std::string &unit, std::size_t bytes) {
    std::string text;
    // Only whole units are added, so the result may exceed the requested size by less than one
    // unit: "xA1" for 8192 bytes gives 8193. The unit must not be empty, or the loop would never
    // end.
    while (text.size() < bytes)
        text += unit;
    return text;
}

// The shapes that were slow, at a length where the models still finish in a moment.
TEST(UnchangedOutputs, LongTexts) {
    const std::size_t bytes = 8 * 1024;
    for (const char *unit :
         {"{ch}{12/0}{zn}{12/5}{dr/+}{ch}{12/6x}{zn}{12/4}{dr/+}", "{ch}{12/6x}{zn}{12/4}{dr/+}",
          // a fraction that changes when met again, before every zero
          "{ch}{12/6x}{zn}{12+}{ch}{12/0}{zn}{12/5}{dr/+}"}) {
        std::string text = repeated(unit, bytes);
        EXPECT_EQ(reduce_fractions(text), reference::fractions::reduce_fractions(text)) << unit;
    }
    for (const char *unit : {"+A01", "+A01/sA02}", "A01/s", "xA1"}) {
        std::string text = repeated(unit, bytes);
        ProgramState s = tables_state(), model = s;
        EXPECT_EQ(fill_template_placeholders(s, text),
                  reference::templates::fill_template_placeholders(model, text))
            << unit;
    }
    for (const char *unit : {"+ax", "+bx^2", "+c(x+d)", "-e", "+A01/sA02}"}) {
        std::string a = repeated(unit, bytes) + "=0", b = a;
        ProgramState s = tables_state(), model = s;
        RandomStream draws(7), model_draws(7);
        zalepa(s, draws, a, fixed_param_line);
        reference::letters::zalepa(model, model_draws, b, fixed_param_line);
        EXPECT_EQ(a, b) << unit;
    }
    auto picture = [](const std::string &content) { return "<img " + content + ">"; };
    for (const char *unit : {"x&nbsp;", "&x | ", "& | &nbsp;"}) {
        std::string text = repeated(unit, bytes) + "  ";
        EXPECT_EQ(detail::replace_formula_segments(text, picture),
                  reference::segments::replace_formula_segments(text, picture))
            << unit;
    }
    for (const char *unit : {"A01x", "A01/x", "A01/sA02 ", "A01/sA02/p3 "}) {
        std::string text = repeated(unit, bytes) + "<br>";
        for (ScanMode mode : {ScanMode::question, ScanMode::answer}) {
            ProgramState s = tables_state(), model = s;
            EXPECT_EQ(scan_placeholders(s, text, mode),
                      reference::scanner::scan_placeholders(model, text, mode))
                << unit;
        }
    }
}

} // namespace
} // namespace varitask
