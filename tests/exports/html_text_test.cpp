/*
 * Checks how the exports read the HTML and the formula markup of a task: picture tags, one-line
 * plain text, formulas as text, escaping, and the answer behind a key. Most tests walk a table of
 * inputs and expected results, with the input in the trace so that a failure names its case. The
 * library works on cp1251 text while these literals are UTF-8, so Cyrillic goes in through cp, and
 * plain text comes back through to_utf8.
 */
#include "exports/html_text.h"

#include "core/cp1251.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

// Tag and attribute names match in either case, and a value may stand in single quotes, double
// quotes or none. A ">" inside a quoted value does not end the tag, and a tag that is never closed
// is not reported. Both absmiddle and middle count as middle; left or no alignment does not.
TEST(ImageTags, FindsEveryPictureTagWithItsSourceAndAlignment) {
    struct Case {
        std::string html;
        std::vector<std::string> sources;
        std::vector<bool> middle;
    } cases[] = {
        {"<img src='ImageF/www 3.bmp'>", {"ImageF/www 3.bmp"}, {false}},
        {"a <img src='ImageF/www 5.bmp' align='absmiddle'> b", {"ImageF/www 5.bmp"}, {true}},
        {"<IMG SRC=\"www_2.bmp\" ALIGN=middle />", {"www_2.bmp"}, {true}},
        {"<img alt='a > b' src=x.bmp>", {"x.bmp"}, {false}},
        {"<b>x</b><sup>2</sup><image><imgx src='y'>", {}, {}},
        {"<img src='a.bmp'><img src='b.bmp' align='left'>", {"a.bmp", "b.bmp"}, {false, false}},
        {"<img src='open", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        std::vector<ImageTag> tags = image_tags(c.html);
        // Stops here on a wrong count, since the loop below indexes the expected lists by the
        // found tags.
        ASSERT_EQ(tags.size(), c.sources.size());
        for (std::size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(tags[i].src, c.sources[i]);
            EXPECT_EQ(tags[i].middle, c.middle[i]);
            EXPECT_EQ(c.html[tags[i].begin], '<');
            // The range is half open: end is one past the closing bracket.
            EXPECT_EQ(c.html[tags[i].end - 1], '>');
        }
    }
}

// Runs of spaces and line ends shrink to one space and the ends are trimmed; a line break tag also
// counts as a space. A "<" is text unless a tag can start there, so "-7<0" survives while the
// unclosed "<b" in "a <b" is dropped. Unknown entities stay as typed.
TEST(PlainText, IsWhatAReaderSeesOnOneLine) {
    struct Case {
        const char *html, *text;
    } cases[] = {
        {" 3", "3"},
        {" 0,5", "0,5"},
        {"x<sup> 2</sup>+1", "x^ 2+1"},
        {"Задание № 1<br>Решите<br>", "Задание № 1 Решите"},
        {"a&nbsp;&lt;&amp;&gt;&quot;&#1072;&#x44F;", "a <&>\"ая"},
        {"&unknown; & x", "&unknown; & x"},
        {"<img src='ImageF/www 3.bmp' align='absmiddle'> ", "[www 3.bmp]"},
        {"  <b>x</b>  =\r\n 2 ", "x = 2"},
        {"a <b", "a"},
        {"<b>x</b>-7<0  <br> <b>x</b>+ 4<u>></u>0", "x-7<0 x+ 4>0"},
        {"1 < 2 <= 3 </ 4 <", "1 < 2 <= 3 </ 4 <"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(to_utf8(plain_text(cp(c.html))), c.text);
    }
}

// Each part of the markup is a numerator after ch, a denominator after zn and a sign after dr. A
// sum is put in brackets when it stands in a fraction, and a denominator of {1} is left out: x+1
// over x-2, "+", 3 over 1, "=", 0 over 1 reads "(x+1)/(x-2)+3=0".
TEST(FormulaText, ReadsAPictureAsItsFormula) {
    struct Case {
        const char *markup, *text;
    } cases[] = {
        {"{ch}{12/1}{zn}{12/2}{dr/ }", "1/2"},
        {"{ch}{12/-3}{zn}{12/7}{dr/ }", "-3/7"},
        {"{ch}{12/x}{zn}{12/x+2}{dr/=}{ch}{12/3}{zn}{12/x}{dr/ }", "x/(x+2)=3/x"},
        {"{ch}{12/x+1}{zn}{12/x-2}{dr/+}{ch}{12/3}{zn}{1}{dr/=}{ch}{12/0}{zn}{1}{dr/ }", "(x+1)/(x-2)+3=0"},
        {"{ch}{12/x-1}{zn}{12/x+2}{dr/]0}", "(x-1)/(x+2)>=0"},
        // A root over the numerator's text, over a term, over a whole fraction.
        {"{ch}{12/sq/x+3}{zn}{12/x-1}{dr/=}{ch}{12/2}{zn}{1}{dr/ }", "sqrt(x+3)/(x-1)=2"},
        {"{ch}{12/sq/x+1\\}{zn}{1}{dr/=}{ch}{12/x-5}{zn}{1}{dr/ }", "sqrt(x+1)=x-5"},
        {"{ch}{12/x+1}{zn}{12/x-3}{dr/=k}{ch}{12/2}{zn}{1}{dr/ }", "sqrt((x+1)/(x-3))=2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(formula_text(testing::formula("ImageF/www 1.bmp", c.markup)), c.text);
    }
    // In a text, a picture of the variant reads as its formula; one it lacks, as its name.
    Variant v;
    v.pictures.push_back(testing::formula("ImageF/www 1.bmp", "{ch}{12/1}{zn}{12/2}{dr/ }"));
    EXPECT_EQ(plain_text("x= <img src='ImageF/www 1.bmp'>; <img src='ImageF/www 2.bmp'>", &v),
              "x= 1/2; [www 2.bmp]");
}

// A "<" is kept when a letter, "!", "?" or a slash with a letter follows it. Before a digit, a
// space, "=" or the end of the text it becomes an entity, and so does the one in "</ 1".
TEST(TextLtEscaped, WritesALessThanThatStartsNoTagAsAnEntity) {
    struct Case {
        const char *html, *escaped;
    } cases[] = {
        {"<b>x</b>-7<0  <br>", "<b>x</b>-7&lt;0  <br>"},
        {"a<=b < c <", "a&lt;=b &lt; c &lt;"},
        {"<!-- c --><?x?></td><IMG src=a>", "<!-- c --><?x?></td><IMG src=a>"},
        {"</ 1", "&lt;/ 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(text_lt_escaped(c.html), c.escaped);
    }
}

// XML 1.0 allows only tab, line feed and carriage return below the space, so the other control
// characters go. The result is UTF-8.
TEST(XmlText, DropsWhatNoXmlDocumentMayHold) {
    EXPECT_EQ(xml_text(cp("a\x01\x08\x0b\x1f b\tc\r\nд")), "a b\tc\r\nд");
}

// Letter A is option 0, so "BD" gives 1 and 3. A letter past the list, such as E with four
// options, a small letter and a repeated one add nothing. Mode 2 has no keyed option even when the
// key is a letter.
TEST(KeyedOptions, NamesTheOptionsOfTheKeyLetters) {
    struct Case {
        std::string key;
        int mode;
        std::size_t options;
        std::vector<std::size_t> keyed;
    } cases[] = {
        {"A", 0, 4, {0}}, {"C", 0, 3, {2}}, {"BD", 1, 4, {1, 3}}, {"E", 0, 4, {}}, {"", 0, 4, {}},
        {" 3", 2, 4, {}}, {"A", 2, 4, {}},  {"AA", 1, 2, {0}},    {"a", 0, 4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        VariantTask t;
        t.written = true;
        t.key = c.key;
        t.option_mode = c.mode;
        t.options.assign(c.options, " 1");
        EXPECT_EQ(keyed_options(t), c.keyed);
    }
}

TEST(AnswerHtml, IsTheKeyedOptionsOrTheKeyTextWithoutAList) {
    VariantTask t;
    t.written = true;
    t.options = {" 1", " 2", "{ 1; 2};"};
    t.key = "C";
    EXPECT_EQ(answer_html(t), "{ 1; 2};");
    t.key = "BA";
    // Options come in the order of the key letters, joined by "; ": " 2" and " 1" give " 2;  1",
    // with their own leading spaces kept.
    EXPECT_EQ(answer_html(t), " 2;  1");
    t.option_mode = 2;
    t.key = " 2,5! 3";
    EXPECT_EQ(answer_html(t), " 2,5! 3");
    // No keyed option (a record without a right option line): the answer itself, as the pupil reads numbers.
    t.option_mode = 0;
    t.key = "";
    t.answer = " 2.5";
    EXPECT_EQ(answer_html(t), " 2,5");
    // A task that was not written gives nothing, though its answer is still set.
    t.written = false;
    EXPECT_EQ(answer_html(t), "");
}

} // namespace
} // namespace varitask
