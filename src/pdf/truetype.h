#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace varitask::pdf {

/// A TrueType font read from its tables (tag -> bytes), for embedding: its metrics, the advance
/// of every glyph, the character each glyph stands for, and subsets that keep only some glyphs.
class TrueTypeFont {
public:
    /// Refused when a table the embedding needs is missing or shorter than it says.
    explicit TrueTypeFont(std::map<std::string, std::string> tables);

    int glyph_count() const { return glyph_count_; }
    int units_per_em() const { return units_per_em_; }
    /// The advance of a glyph in thousandths of the em, as the PDF's widths give it.
    double advance(std::uint16_t glyph) const;
    /// The character a glyph is mapped from by the font's own character map; 0 when none.
    char32_t character(std::uint16_t glyph) const;

    const std::string &postscript_name() const { return postscript_name_; }
    bool italic() const { return italic_angle_ != 0; }
    bool fixed_pitch() const { return fixed_pitch_; }
    double italic_angle() const { return italic_angle_; }
    /// In thousandths of the em.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int cap_height() const { return cap_height_; }
    const std::vector<int> &bbox() const { return bbox_; }

    /// The glyphs and every glyph their composite glyphs are built of.
    std::set<std::uint16_t> with_components(const std::set<std::uint16_t> &glyphs) const;

    /// The font as a TrueType file in which every glyph but `glyphs` (with their components and
    /// glyph 0) is empty; glyph numbers stay as they are, so the text needs no renumbering.
    std::string subset(const std::set<std::uint16_t> &glyphs) const;

private:
    std::string_view table(const char *tag) const;
    std::string_view glyph_data(std::uint16_t glyph) const;

    std::map<std::string, std::string> tables_;
    int glyph_count_ = 0, units_per_em_ = 1000, metrics_ = 0;
    bool long_offsets_ = false, fixed_pitch_ = false;
    double italic_angle_ = 0;
    int ascent_ = 0, descent_ = 0, cap_height_ = 0;
    std::vector<int> bbox_;
    std::string postscript_name_;
    std::vector<std::uint32_t> offsets_; // loca: glyph_count_ + 1 entries
    std::vector<double> advances_;
    std::vector<char32_t> characters_;
};

} // namespace varitask::pdf
