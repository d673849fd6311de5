/*
 * Checks the conversion between UTF-8 and CP1251 in both directions, the refusal of characters
 * that CP1251 lacks, and the detection of UTF-8 text.
 */
#include "core/cp1251.h"
#include "core/refused.h"

#include <gtest/gtest.h>

namespace varitask {
namespace {

TEST(Cp1251, RoundTripKeepsOneBytePerCharacter) {
    std::string text = cp("Квадратные уравнения|5 ёЁ №");
    EXPECT_EQ(text.size(), 27u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xCA); // К
    EXPECT_EQ(to_utf8(text), "Квадратные уравнения|5 ёЁ №");
}

TEST(Cp1251, EveryAssignedByteRoundTrips) {
    // Byte 0 is left out. 0x98 has no character, so it turns into the replacement character U+FFFD
    // and cannot come back.
    for (int b = 1; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        SCOPED_TRACE(b);
        if (b == 0x98)
            EXPECT_EQ(to_utf8(byte), "\xEF\xBF\xBD"); // the one unassigned byte
        else
            EXPECT_EQ(to_cp1251(to_utf8(byte)), byte);
    }
}

TEST(Cp1251, CharacterWithoutAFormIsRefusedWithItsPlace) {
    try {
        to_cp1251("строка\nкорень √2", "the file a.zbk");
        FAIL() << "not refused";
    } catch (const Refused &refused) {
        std::string message = refused.what();
        EXPECT_NE(message.find("√"), std::string::npos);
        EXPECT_NE(message.find("a.zbk"), std::string::npos);
        EXPECT_NE(message.find("line 2"), std::string::npos);
    }
}

// Plain ASCII is valid UTF-8 too, yet the answer is false: only well-formed multi-byte characters
// count as a sign of it.
TEST(Cp1251, Utf8Detection) {
    EXPECT_TRUE(looks_like_utf8("Задание"));
    EXPECT_FALSE(looks_like_utf8(cp("Задание")));
    EXPECT_FALSE(looks_like_utf8("plain ascii"));
    EXPECT_FALSE(looks_like_utf8("\xC0\x80")); // overlong
}

} // namespace
} // namespace varitask
