#include "exports/fonts.h"

#include "platform/program_fonts.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <map>
#include <utility>

namespace varitask {

FontKey font_key(const QFont &font) {
    return {font.family(), font.pointSizeF(), font.weight(), font.italic(), font.underline()};
}

QFont body_font(double points, bool bold) {
    thread_local std::map<std::pair<double, bool>, QFont> fonts;
    auto found = fonts.find({points, bold});
    if (found == fonts.end()) {
        QFont font = program_font(program_fonts().serif);
        font.setPointSizeF(points);
        font.setBold(bold);
        found = fonts.emplace(std::make_pair(points, bold), font).first;
    }
    return found->second;
}

QFont device_font(const QFont &font, const QPaintDevice &device) {
    thread_local std::map<std::pair<FontKey, int>, QFont> fonts;
    // The vertical resolution belongs to the key: one font asked for at 96 and at 600 dpi gets two
    // entries.
    auto key = std::make_pair(font_key(font), device.logicalDpiY());
    auto found = fonts.find(key);
    if (found == fonts.end())
        found = fonts.emplace(std::move(key), QFont(font, &device)).first;
    return found->second;
}

int screen_x_height(const QFont &font) {
    thread_local std::map<FontKey, int> heights;
    FontKey key = font_key(font);
    auto found = heights.find(key);
    if (found == heights.end())
        found = heights.emplace(std::move(key), QFontMetrics(font).xHeight()).first;
    return found->second;
}

} // namespace varitask
