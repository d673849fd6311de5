#include "fractions/markup.h"

#include "core/refused.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(Marker, TableInItsTestOrder) {
    struct Case {
        const char *marker;
        char after;
        const char *sign_mark;
        bool whole_root;
    } cases[] = {
        {"-}", ' ', "-", false},
        {"+}", ' ', "+", false},
        {"=}", '0', "=", false},
        {">}", ' ', ">", false},
        {"<}", ' ', "<", false},
        {"*}", ' ', "*", false},
        {"[}", ' ', "[", false},
        {"]}", ' ', "]", false},
        {" }", ' ', "}{", false},
        {"k}", ' ', " ", false},
        // relation forms followed by "0"
        {"=k", '0', "=0", true},
        {">k", '0', ">0", true},
        {"<k", '0', "<0", true},
        {"[k", '0', "[0", true},
        {"]k", '0', "]0", true},
        // the same without "0", and the forms for which a "0" means nothing
        {"=k", ' ', "=", true},
        {"[k", '{', "[", true},
        {"]k", '\0', "]", true},
        {"-k", '0', "-", true},
        {"+k", '0', "+", true},
        {"*k", '0', "*", true},
        {"-k", ' ', "-", true},
        {" k", '0', " ", true},
        // root indices
        {"3k", ' ', "3", true},
        {"9k", '0', "9", true},
        // not markers: kept as they are, no root
        {"0k", ' ', "0k", false},
        {"1k", ' ', "1k", false},
        {"2k", ' ', "2k", false},
        {"ab", ' ', "ab", false},
        {"=0", ' ', "=0", false},
        {" ", '\0', " ", false},
        {"kk", ' ', "kk", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("[") + c.marker + "] then [" + c.after + "]");
        Marker m = read_marker(c.marker, c.after);
        EXPECT_EQ(m.sign_mark, c.sign_mark);
        EXPECT_EQ(m.whole_root, c.whole_root);
    }
}

TEST(Elements, TextsBetweenTheMarkersAndTheMarkerAfterThem) {
    // Words before the first {ch} and between elements are skipped. The second marker has no "}":
    // the two characters after "{dr/" are taken whatever they are, so "]k0" splits into "]k" and
    // "0".
    std::string t = " junk{ch}{12/x+ 1}{zn}{12/x}{dr/=} more {ch}{12/2}{zn}{1}{dr/]k0 ";
    std::vector<ElementMarkup> elements = read_elements(t);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].numerator, "{12/x+ 1}");
    EXPECT_EQ(elements[0].denominator, "{12/x}");
    EXPECT_EQ(elements[0].marker, "=}");
    EXPECT_EQ(elements[0].after_marker, ' ');
    EXPECT_EQ(elements[1].numerator, "{12/2}");
    EXPECT_EQ(elements[1].denominator, "{1}");
    EXPECT_EQ(elements[1].marker, "]k");
    EXPECT_EQ(elements[1].after_marker, '0');
}

TEST(Elements, MarkerAtTheVeryEndReadsOnlyThePaddingBlank) {
    std::vector<ElementMarkup> elements = read_elements(" {ch}{12/x}{zn}{1}{dr/ ");
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].marker, " ");
    // Past the end of the text the following character reads as '\0', and a marker with nothing
    // left is an empty string, not a refusal.
    EXPECT_EQ(elements[0].after_marker, '\0');
    elements = read_elements("{ch}{12/x}{zn}{1}{dr/");
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].marker, "");
    EXPECT_TRUE(read_elements("  ").empty());
    EXPECT_TRUE(read_elements(" just words ").empty());
}

TEST(Elements, MissingMarkersAreRefused) {
    const char *cases[] = {
        " {12/x}{zn}{1}{dr/=} ",                        // no {ch}
        " {ch}{12/x}{1}{dr/=} ",                        // no {zn}
        " {ch}{12/x}{zn}{1}{dr/=}{12/y}{zn}{1}{dr/ } ", // no {ch} in the second
        " {zn}{12/x}{ch}{12/y}{dr/=} ",                 // {zn} before {ch}
        " {ch}{12/x}{zn}{1}{dr/=}{ch}{12/y}{zn}{1} ",   // the last element never ends
        " {ch}{12/x}{zn}{12/y} ",
    };
    for (const char *t : cases) {
        SCOPED_TRACE(t);
        EXPECT_THROW(read_elements(t), Refused);
    }
}

TEST(Segments, SizesTextsAndIgnoredCharacters) {
    std::vector<Segment> segments = read_segments("{12/x}{s/2} between {14/sq/x+ 1\\} {10.5 /y}", "here");
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_FALSE(segments[0].smaller);
    EXPECT_EQ(segments[0].size, 12);
    EXPECT_EQ(segments[0].text, "x");
    EXPECT_TRUE(segments[1].smaller);
    EXPECT_EQ(segments[1].text, "2");
    EXPECT_EQ(segments[2].size, 14);
    // The first "/" ends the size, so a later one, as in "sq/", stays in the text, and so does the
    // backslash.
    EXPECT_EQ(segments[2].text, "sq/x+ 1\\");
    // A blank between the size and the "/" is accepted.
    EXPECT_EQ(segments[3].size, 10.5);
    EXPECT_EQ(segments[3].text, "y");
    EXPECT_TRUE(read_segments("", "here").empty());
    EXPECT_TRUE(read_segments("no braces", "here").empty());
}

TEST(Segments, MalformedSegmentsAreRefusedNamingThePlace) {
    const char *cases[] = {"{12/x", "{12x}", "{1}",    "x}{12/y}",  "a/b{12/x}", "{twelve/x}",
                           "{/x}",  "{0/x}", "{-4/x}", "{12/x}{12", "{1e9/x}"};
    for (const char *line : cases) {
        SCOPED_TRACE(line);
        try {
            read_segments(line, "the numerator of element 3");
            ADD_FAILURE() << "not refused";
        } catch (const Refused &refused) {
            EXPECT_NE(std::string(refused.what()).find("the numerator of element 3"), std::string::npos)
                << refused.what();
        }
    }
}

} // namespace
} // namespace varitask
