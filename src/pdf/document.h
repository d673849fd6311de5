#pragma once

#include "pdf/canvas.h"
#include "pdf/fonts.h"

#include <QSizeF>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace varitask::pdf {

/// A PDF written as its pages come: each page's objects go out when it is added, the fonts (subsets
/// of the glyphs the pages drew), the page tree and the cross-reference table when it is finished.
/// What is kept in between is a few numbers a page and the glyphs drawn of each font.
class Document {
public:
    /// Takes the bytes in order; returns false when they could not be written (the document then
    /// writes nothing more).
    using Output = std::function<bool(std::string_view)>;

    Document(Output output, FontSet &fonts, QSizeF page_points);

    void add(Page page);
    int pages() const { return static_cast<int>(kids_.size()); }

    /// Writes the fonts, the page tree, the title (UTF-8) and the creator, and the file's end.
    void finish(const std::string &title, const std::string &creator);

    /// False once a write has failed.
    bool good() const { return good_; }

private:
    int reserve();
    void begin(int object);
    void write(std::string_view bytes);
    void write_font(int number, int object);

    Output output_;
    FontSet &fonts_;
    QSizeF page_;
    bool good_ = true;
    std::uint64_t written_ = 0;
    std::vector<std::uint64_t> offsets_{0}; // by object number
    std::vector<int> kids_;
    std::map<int, int> font_objects_; // font number -> its object
    std::map<int, std::set<std::uint16_t>> glyphs_;
    std::string buffer_;
};

} // namespace varitask::pdf
