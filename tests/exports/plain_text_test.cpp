#include "exports/plain_text.h"

#include "core/cp1251.h"
#include "exports/keys.h"
#include "series_fixture.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

// The default variant has no pictures, so an image in the HTML comes out as its file name in
// brackets.
std::string plain(const std::string &html, const Variant &v = Variant{}) {
    return plain_text(read_content(html, v.pictures), v);
}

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
        // Characters windows-1251 lacks stand as themselves.
        {"x &le; 2, y&#8805;1", "x ≤ 2, y≥1"},
        {"<table align=center><tr><td><font size=6>{</font></td><td>x + y = 7<br>x - y = 3</td></tr></table>",
         "{ x + y = 7 x - y = 3"},
        {"<p>a</p><p>b</p>", "a b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(plain(cp(c.html)), c.text);
    }
}

// Parentheses appear only around a part with a sum or difference, so x over x+2 gives x/(x+2). A
// denominator written {1} leaves the numerator alone, as in the "+3" of the fourth case.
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
    // Only the first of the two images below is in the variant, so one line shows both outcomes.
    v.pictures.push_back(testing::formula("ImageF/www 1.bmp", "{ch}{12/1}{zn}{12/2}{dr/ }"));
    EXPECT_EQ(plain("x= <img src='ImageF/www 1.bmp'>; <img src='ImageF/www 2.bmp'>", v),
              "x= 1/2; [www 2.bmp]");
}

// A missing picture counts as nothing here although plain_text prints its name in brackets, so an
// empty plain text is not an equivalent test.
TEST(ShowsNothing, IsTrueForBlanksAndPicturesThePressDidNotLeave) {
    Variant v;
    v.pictures.push_back(testing::formula("ImageF/www 1.bmp", "{ch}{12/1}{zn}{12/2}{dr/ }"));
    struct Case {
        const char *html;
        bool nothing;
    } cases[] = {
        {"", true},
        {"  &nbsp; <br> ", true},
        {"<img src='ImageF/www 9.bmp'>", true},
        {"<b> </b>", true},
        {"<img src='ImageF/www 1.bmp'>", false},
        {"&le;", false},
        {" 0", false},
        {"<table><tr><td> </td></tr></table>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(shows_nothing(read_content(c.html, v.pictures), v), c.nothing);
    }
}

TEST(XmlText, DropsWhatNoXmlDocumentMayHold) {
    // The blank after \x1f is needed: a hex escape takes all hex digits that follow, so a "b"
    // directly behind it would become part of the escape.
    EXPECT_EQ(xml_text(cp("a\x01\x08\x0b\x1f b\tc\r\nд")), "a b\tc\r\nд");
}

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
        Variant v;
        VariantTask t;
        t.written = true;
        t.key = c.key;
        t.option_mode = static_cast<OptionMode>(c.mode);
        t.options.assign(c.options, " 1");
        v.tasks.push_back(t);
        fill_content(v);
        EXPECT_EQ(keyed_options(v.tasks[0]), c.keyed);
    }
}

TEST(AnswerContent, IsTheKeyedOptionsOrTheKeyTextWithoutAList) {
    Variant v;
    VariantTask t;
    t.written = true;
    t.options = {" 1", " 2", "{ 1; 2};"};
    struct Case {
        std::string key;
        int mode;
        std::string answer;
        bool written;
        const char *shown;
    } cases[] = {
        {"C", 0, "", true, "{ 1; 2};"},
        {"BA", 0, "", true, "2; 1"},
        {cp("<b>2,5</b>! 3"), 2, "", true, "2,5! 3"},
        // No keyed option (a record without a right option line): the answer itself, as the pupil
        // reads numbers.
        {"", 0, " 2.5", true, "2,5"},
        {"A", 0, "", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        t.key = c.key;
        t.option_mode = static_cast<OptionMode>(c.mode);
        t.answer = c.answer;
        t.written = c.written;
        v.tasks = {t};
        fill_content(v);
        EXPECT_EQ(plain_text(answer_content(v.tasks[0]), v), c.shown);
    }
    // Bold stays bold in the key's answer.
    t.key = cp("<b>2,5</b>");
    t.option_mode = OptionMode::none;
    t.written = true;
    v.tasks = {t};
    fill_content(v);
    ASSERT_FALSE(answer_content(v.tasks[0]).empty());
    EXPECT_TRUE(answer_content(v.tasks[0]).front().bold);
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

TEST(FormulaText, ARootOverAnExponentReadsAsOneRadicandAndAsTex) {
    struct Case {
        const char *markup, *text, *tex;
    } cases[] = {
        {"{ch}{12/sq/x}{s/2}{12/ + 5x + 6}{zn}{1}{dr/=}{ch}{12/x + 2}{zn}{1}{dr/ }", "sqrt(x^2+5x+6)=x+2",
         "\\sqrt{x^{2}+5x+6}=x+2"},
        {"{ch}{12/x-8}{zn}{12/x-7}{dr/=}{ch}{12/2}{zn}{1}{dr/ }", "(x-8)/(x-7)=2", "\\frac{x-8}{x-7}=2"},
        {"{ch}{12/sq/x+5\\}{zn}{1}{dr/=}{ch}{12/x-1}{zn}{1}{dr/ }", "sqrt(x+5)=x-1", "\\sqrt{x+5}=x-1"},
        {"{ch}{12/x-1}{zn}{12/x+2}{dr/]0}", "(x-1)/(x+2)>=0", "\\frac{x-1}{x+2}\\ge 0"},
        {"{ch}{12/x+1}{zn}{12/x-3}{dr/=k}{ch}{12/2}{zn}{1}{dr/ }", "sqrt((x+1)/(x-3))=2",
         "\\sqrt{\\frac{x+1}{x-3}}=2"},
        // An index beside a root over a whole element, and a power inside a fraction.
        {"{ch}{12/32}{zn}{1}{dr/5k}", "32^(1/5)", "\\sqrt[5]{32}"},
        {"{ch}{12/x}{s/2}{12/ - 8x}{zn}{12/x - 2}{dr/=}{ch}{12/0}{zn}{1}{dr/ }", "(x^2-8x)/(x-2)=0",
         "\\frac{x^{2}-8x}{x-2}=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        PictureFile p = testing::formula("ImageF/www 1.bmp", c.markup);
        EXPECT_EQ(formula_text(p), c.text);
        EXPECT_EQ(formula_tex(p), c.tex);
    }
}

} // namespace
} // namespace varitask
