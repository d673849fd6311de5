#include "../kept_variants.h"
#include "variants/content.h"

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "variants/press.h"
#include "variants/variant.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

/// A content written out for reading in a test: each text run quoted after its look ("b" bold,
/// "i" italic, "u" underlined, "^" superscript, "_" subscript, a digit its HTML size), "br",
/// "&N;" a symbol, "img0" the variant's picture 0 ("m" when centred on the line, "?NAME" a
/// picture the press did not leave), tables as "table(c1)" (centred, border 1) and their rows
/// of cells in brackets. A blank that stays (nbsp) shows as "~".
std::string shown(const Content &content) {
    std::string out;
    auto look = [](const Run &r) {
        std::string s;
        if (r.size > 0)
            s += std::to_string(r.size);
        s += r.bold ? "b" : "";
        s += r.italic ? "i" : "";
        s += r.underline ? "u" : "";
        s += r.script == Run::Script::superscript ? "^" : r.script == Run::Script::subscript ? "_" : "";
        return s;
    };
    for (const Run &r : content) {
        if (!out.empty())
            out += ' ';
        switch (r.kind) {
        case Run::Kind::text: {
            std::string text = to_utf8(r.text);
            for (std::size_t at; (at = text.find("\u00A0")) != std::string::npos;)
                text.replace(at, 2, "~");
            out += look(r) + "\"" + text + "\"";
            break;
        }
        case Run::Kind::symbol:
            out += look(r) + "&" + std::to_string(static_cast<unsigned long>(r.code)) + ";";
            break;
        case Run::Kind::line_break:
            out += "br";
            break;
        case Run::Kind::formula:
            out += "img" + (r.picture >= 0 ? std::to_string(r.picture) : "?" + to_utf8(r.text)) +
                   (r.middle ? "m" : "");
            break;
        case Run::Kind::table:
            out += std::string("table") + (r.centred || r.border ? "(" : "") + (r.centred ? "c" : "") +
                   (r.border ? std::to_string(r.border) : "") + (r.centred || r.border ? ")" : "");
            for (const auto &row : r.rows) {
                out += "[";
                for (const Content &cell : row)
                    out += "{" + shown(cell) + "}";
                out += "]";
            }
            break;
        }
    }
    return out;
}

std::vector<PictureFile> two_pictures() {
    std::vector<PictureFile> pictures(2);
    pictures[0].name = "ImageF/www 1.bmp";
    pictures[1].name = "ImageF/www 2.bmp";
    return pictures;
}

TEST(ReadContent, ReadsTheTextAsABrowserShowsIt) {
    struct Case {
        const char *html, *content;
    } cases[] = {
        // What the engines write.
        {"  4<b>x</b>-8=0  ", R"("  4" b"x" "-8=0  ")"},
        {"Задание № 1<br>Решите уравнение:<br>", R"("Задание № 1" br "Решите уравнение:" br)"},
        {"x<sup> 2</sup> =  17.", R"("x" ^" 2" " =  17.")"},
        {"<b>x</b>-9<u>></u>0  <br> <b>x</b>-1<u><</u>0",
         R"(b"x" "-9" u">" "0  " br " " b"x" "-1" u"<" "0")"},
        {"1 < 2 <= 3 </ 4 <", R"("1 < 2 <= 3 </ 4 <")"},
        // Entities, and characters windows-1251 lacks.
        {"a&nbsp;&lt;&amp;&gt;&quot;&#1072;&#x44F;", R"("a~<&>"ая")"},
        {"&unknown; & x", R"("&unknown; & x")"},
        {"x &le; 2<sup>&minus;1</sup>", R"("x " &8804; " 2" ^&8722; ^"1")"},
        // Pictures of the press, by index; one it did not leave keeps its name.
        {"<img src='ImageF/www 2.bmp'>", "img1"},
        {"a <img src='ImageF/www 1.bmp' align='absmiddle'> b", R"("a " img0m " b")"},
        {"<IMG SRC=\".\\ImageF\\www 2.bmp\" ALIGN=middle />", "img1m"},
        {"<img alt='a > b' src=x.bmp>", "img?x.bmp"},
        {"<b>x</b><sup>2</sup><image><imgx src='y'>", R"(b"x" ^"2")"},
        {"<img src='open", ""},
        {"a <b", R"("a ")"},
        // Looks, nested and sized.
        {"<b><i>x</i></b><em>y</em><strong>z</strong><sub>2</sub><ins>u</ins>",
         R"(bi"x" i"y" b"z" _"2" u"u")"},
        {"<font size=+1>a<font size=2>b</font>c</font>d<font color=red>e</font>", R"(4"a" 2"b" 4"c" "de")"},
        // Blocks one under the other; what a browser does not show.
        {"<p>a</p> <p>b</p>", R"("a" br "b")"},
        {"a<br><div>b</div>", R"("a" br "b")"},
        {"a<style>p{}</style><script>x<y</script>b<!-- c > -->c<title>t</title>", R"("abc")"},
        // The brace of a system: a table of two cells.
        {"<table align=center><tr><td><font size=6>{</font></td><td>x + y =  7<br>x - y =  "
         "3</td></tr></table><br>",
         R"(table(c)[{6"{"}{"x + y =  7" br "x - y =  3"}] br)"},
        {"<table border=1>\r\n<tr><th>h</th><td>c</td></tr> <tr><td>e</tr></table>",
         R"(table(1)[{b"h"}{"c"}][{"e"}])"},
        {"<table> x <tr><td>a", R"("x" table[{"a"}])"},
        {"<table><tr><td><table><tr><td>in</td></tr></table>out</td></tr></table>",
         R"(table[{table[{"in"}] "out"}])"},
    };
    std::vector<PictureFile> pictures = two_pictures();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(shown(read_content(cp(c.html), pictures)), c.content);
    }
}

TEST(ReadContent, ALongTextOfManyTagsIsReadWhole) {
    std::string html;
    for (int k = 0; k < 20000; ++k)
        html += "<b>x</b><sup>2</sup>+<img src='ImageF/www 1.bmp'><br>";
    Content content = read_content(html, two_pictures());
    ASSERT_EQ(content.size(), 20000u * 5);
    EXPECT_EQ(content[3].kind, Run::Kind::formula);
    EXPECT_EQ(content[3].picture, 0);
}

TEST(FillContent, EveryCellOfARealPressIsReadWithItsPictures) {
    testing::TempDir dir;
    PressRequest request;
    ProjectBlock block;
    block.path = cp((std::filesystem::path(VARITASK_FIXTURES) / "variants" / "reference.zbk").string());
    for (int t = 0; t < 11; ++t)
        block.selected[static_cast<std::size_t>(t)] = true;
    request.blocks = {block};
    request.count = 3;
    request.seed = 5;
    testing::Keep result;
    ASSERT_EQ(press_series(request, dir.path(), {&result}).refusal, "");
    ASSERT_EQ(result.variants.size(), 3u);
    auto formulas = [](const Content &content, std::vector<int> &pictures) {
        for (const varitask::Run &r : content)
            if (r.kind == varitask::Run::Kind::formula)
                pictures.push_back(r.picture);
    };
    auto images = [](const std::string &html) {
        int n = 0;
        for (std::size_t at = 0; (at = html.find("<img", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    int seen = 0;
    for (const Variant &v : result.variants)
        for (const VariantTask &t : v.tasks) {
            SCOPED_TRACE("variant " + v.number_text + " task " + std::to_string(t.number));
            std::vector<int> pictures;
            formulas(t.content.question, pictures);
            formulas(t.content.expression, pictures);
            for (const Content &option : t.content.options)
                formulas(option, pictures);
            int tags = images(t.question) + images(t.expression);
            for (const std::string &option : t.options)
                tags += images(option);
            // Every picture a cell shows is one the press left, and each is shown once.
            ASSERT_EQ(static_cast<int>(pictures.size()), tags);
            for (int p : pictures) {
                ASSERT_GE(p, 0);
                ASSERT_LT(static_cast<std::size_t>(p), v.pictures.size());
            }
            seen += tags;
            EXPECT_EQ(t.content.options.size(), t.options.size());
            // Reading again gives the same content: it is derived from the cells alone.
            Variant again = v;
            fill_content(again);
            EXPECT_EQ(again.tasks[static_cast<std::size_t>(t.number - 1)].content, t.content);
        }
    EXPECT_GT(seen, 3);
}

} // namespace
} // namespace varitask

namespace varitask {
namespace {

TEST(EquationText, TheShownEquationAsAnEvaluatorTakesIt) {
    struct Case {
        const char *html, *equation;
    } cases[] = {
        {"  2<b>x</b>-6=0  ", "2x-6=0"},
        {" <b>x</b><sup>2</sup>-2<b>x</b>= 7  ", "x^2-2x=7"},
        {" (<b>x</b>-5)<sup>2</sup>= 9  ", "(x-5)^2=9"},
        {" <b>x</b>-10<0  <br> <b>x</b>+ 1<u>></u>0  ", "x-10<0;x+1>=0"},
        {" 0,5<b>x</b>+ 1,25=0 ", "0.5x+1.25=0"},
        {"<img src='ImageF/www 1.bmp'>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(equation_text(read_content(cp(c.html), {})), c.equation);
    }
}

} // namespace
} // namespace varitask
