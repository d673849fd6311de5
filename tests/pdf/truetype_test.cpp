#include "pdf/fonts.h"
#include "pdf/truetype.h"

#include "core/refused.h"
#include "platform/gui_app.h"
#include "platform/program_fonts.h"

#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace varitask::pdf {
namespace {

QRawFont raw_font(const QString &family, bool bold) {
    QFont font = program_font(family);
    font.setPixelSize(100);
    font.setBold(bold);
    return QRawFont::fromFont(font);
}

std::set<std::uint16_t> glyphs_of(const QRawFont &raw, const QString &text) {
    std::set<std::uint16_t> glyphs;
    for (quint32 g : raw.glyphIndexesForString(text))
        glyphs.insert(static_cast<std::uint16_t>(g));
    return glyphs;
}

// The letters with marks (й, ё, é) are composite glyphs in these fonts: a letter and a mark
// that are glyphs of their own. A subset that kept the letter alone would print it blank.
TEST(FontSubset, KeepsEveryGlyphDrawnWithTheGlyphsItIsBuiltOf) {
    ensure_gui_application();
    const QString text = QStringLiteral("Вариант йёЁé 0123456789 x+1=");
    for (const auto &[family, bold] :
         {std::pair{program_fonts().serif, false}, std::pair{program_fonts().serif, true},
          std::pair{program_fonts().sans, false}}) {
        SCOPED_TRACE(family.toStdString() + (bold ? " bold" : ""));
        QRawFont raw = raw_font(family, bold);
        FontSet fonts;
        const TrueTypeFont &font = *fonts.font(fonts.number_of(raw));
        std::set<std::uint16_t> drawn = glyphs_of(raw, text);
        std::set<std::uint16_t> kept = font.with_components(drawn);
        ASSERT_GT(kept.size(), drawn.size() + 1) << "some letters are composite, glyph 0 is kept";

        QRawFont subset(QByteArray::fromStdString(font.subset(drawn)), 100);
        ASSERT_TRUE(subset.isValid());
        for (std::uint16_t g : kept) {
            SCOPED_TRACE("glyph " + std::to_string(g));
            QPainterPath want = raw.pathForGlyph(g), got = subset.pathForGlyph(g);
            EXPECT_EQ(got.elementCount(), want.elementCount());
            EXPECT_EQ(got.boundingRect(), want.boundingRect());
        }
        // Any other glyph is there, with its number, but empty.
        std::uint16_t other = *glyphs_of(raw, QStringLiteral("Z")).begin();
        ASSERT_EQ(kept.count(other), 0u);
        EXPECT_TRUE(subset.pathForGlyph(other).isEmpty());
        EXPECT_FALSE(raw.pathForGlyph(other).isEmpty());

        // The glyphs read back as their characters, and advance as the layout has them.
        for (QChar c : QStringLiteral("Вй0x")) {
            std::uint16_t g = *glyphs_of(raw, QString(c)).begin();
            EXPECT_EQ(font.character(g), static_cast<char32_t>(c.unicode()));
            QPointF advance =
                raw.advancesForGlyphIndexes(QList<quint32>{g}, QRawFont::UseDesignMetrics).front();
            EXPECT_NEAR(font.advance(g) / 1000 * 100, advance.x(), 1.0 / 64); // the layout counts in 64ths
        }
    }
}

TEST(FontSubset, AFontWhoseTablesDoNotHoldTogetherIsRefused) {
    ensure_gui_application();
    QRawFont raw = raw_font(program_fonts().serif, false);
    std::map<std::string, std::string> whole;
    for (const char *tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"})
        whole[tag] = raw.fontTable(tag).toStdString();
    ASSERT_NO_THROW(TrueTypeFont{whole});
    struct Case {
        const char *what;
        std::function<void(std::map<std::string, std::string> &)> spoil;
    };
    const Case cases[] = {
        {"no glyphs", [](auto &t) { t.erase("glyf"); }},
        {"glyphs cut short", [](auto &t) { t["glyf"].resize(t["glyf"].size() / 2); }},
        {"offsets cut short", [](auto &t) { t["loca"].resize(8); }},
        {"metrics cut short", [](auto &t) { t["hmtx"].resize(4); }},
        {"the last glyph's side bearing missing", [](auto &t) { t["hmtx"].resize(t["hmtx"].size() - 2); }},
        {"a header cut short", [](auto &t) { t["head"].resize(20); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> tables = whole;
        c.spoil(tables);
        EXPECT_THROW(TrueTypeFont{tables}, Refused);
    }
}

} // namespace
} // namespace varitask::pdf
