#pragma once

#include "pdf/truetype.h"

#include <QRawFont>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace varitask::pdf {

/// The fonts of one document, numbered in the order first drawn; shared by the threads that draw
/// its pages. A font file and style is one font whatever the sizes drawn in it.
class FontSet {
public:
    /// The number of the font a glyph run is drawn in (any thread). Refused when the font's
    /// tables cannot be read for embedding.
    int number_of(const QRawFont &raw);
    std::shared_ptr<const TrueTypeFont> font(int number) const;
    /// The font's name in the pages' resources: the same for the same font on any thread, so
    /// pages drawn at once read alike.
    std::string resource_name(int number) const;

private:
    mutable std::mutex mutex_;
    std::map<QString, int> numbers_;
    std::vector<std::shared_ptr<const TrueTypeFont>> fonts_;
    std::vector<std::string> names_;
};

} // namespace varitask::pdf
