/*
 * Runs tables of inputs through the HTML text helpers and the cp1251 conversion and compares each
 * result with a value written out by hand. The tag cases follow browser reading: names and
 * attribute names come out in lower case, and a quoted value may hold a ">". The entity cases end
 * in a code point, and the cp1251 cases take code points on to single bytes. SCOPED_TRACE puts the
 * input of the failing row into the message.
 */
#include "variants/html_text.h"

#include "core/cp1251.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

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

TEST(ReadTag, ReadsNameAttributesAndEndAsABrowserDoes) {
    struct Case {
        const char *html;
        const char *name;
        bool closing;
        std::size_t end; // 0: the text ends inside the tag
        std::vector<std::pair<std::string, std::string>> attributes;
    } cases[] = {
        {"<img src='ImageF/www 3.bmp'>", "img", false, 28, {{"src", "ImageF/www 3.bmp"}}},
        {"<IMG SRC=\"www_2.bmp\" ALIGN=middle />x",
         "img",
         false,
         36,
         {{"src", "www_2.bmp"}, {"align", "middle"}}},
        {"<img alt='a > b' src=x.bmp>", "img", false, 27, {{"alt", "a > b"}, {"src", "x.bmp"}}},
        {"</TD >", "td", true, 6, {}},
        {"<table align=center border>", "table", false, 27, {{"align", "center"}, {"border", ""}}},
        {"<b'>x", "b'", false, 4, {}},
        {"<!-- a > b -->c", "!", false, 14, {}},
        {"<img src='open", "img", false, 0, {}},
        {"<b", "b", false, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        // read_tag is handed the offset of a "<" that starts_tag has accepted, so a row failing
        // here stops the test before the tag is read.
        ASSERT_TRUE(starts_tag(c.html, 0));
        HtmlTag t = read_tag(c.html, 0);
        EXPECT_EQ(t.name, c.name);
        EXPECT_EQ(t.closing, c.closing);
        // The end is the offset just past the ">": "</TD >" has six characters and ends at 6. No
        // tag can end at 0, which leaves 0 free to mean npos in the table.
        EXPECT_EQ(t.end, c.end == 0 ? std::string_view::npos : c.end);
        // A tag cut off by the end of the text is checked for its name and its missing end, but
        // not for its attributes.
        if (c.end != 0) {
            EXPECT_EQ(t.attributes, c.attributes);
        }
    }
}

TEST(DecodeEntity, ReadsNamedAndNumberedCharacters) {
    struct Case {
        const char *text;
        bool entity;
        char32_t code;
        std::size_t length;
    } cases[] = {
        {"&lt;", true, '<', 4},
        {"&nbsp;x", true, 0xA0, 6},
        {"&le;", true, 0x2264, 4},
        {"&#1072;", true, 0x430, 7},
        {"&#x44F;", true, 0x44F, 7},
        {"&#0;", true, 0xFFFD, 4},
        {"&#99999999;", true, 0xFFFD, 11},
        {"&unknown;", false, 0, 0},
        {"& x;", false, 0, 0},
        {"&lt", false, 0, 0},
        {"&#x;", false, 0, 0},
        {"&#12a;", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        char32_t code = 0;
        std::size_t length = 0;
        ASSERT_EQ(decode_entity(c.text, 0, code, length), c.entity);
        // The length counts from "&" through ";", so "&nbsp;x" gives 6 and leaves the x. For text
        // that is no entity the two outputs are not checked.
        if (c.entity) {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(Cp1251Byte, IsTheByteOfTheCharacterWhereThereIsOne) {
    struct Case {
        char32_t code;
        const char *utf8;
    } cases[] = {{U'a', "a"},  {U'<', "<"},   {0x430, "а"},     {0x44F, "я"},
                 {0x401, "Ё"}, {0x2116, "№"}, {0xA0, "\u00A0"}, {0x2014, "—"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        char byte = 0;
        ASSERT_TRUE(cp1251_byte(c.code, byte));
        EXPECT_EQ(std::string(1, byte), cp(c.utf8));
    }
    char byte = 0;
    EXPECT_FALSE(cp1251_byte(0x2264, byte)); // ≤
    EXPECT_FALSE(cp1251_byte(0x3C0, byte));  // π
}

} // namespace
} // namespace varitask
