#include "pdf/truetype.h"

#include "core/refused.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varitask::pdf {
namespace {

std::uint16_t u16(std::string_view s, std::size_t at) {
    if (at + 2 > s.size())
        throw Refused("a font table is shorter than its contents say");
    return static_cast<std::uint16_t>((static_cast<unsigned char>(s[at]) << 8) |
                                      static_cast<unsigned char>(s[at + 1]));
}

std::int16_t i16(std::string_view s, std::size_t at) {
    return static_cast<std::int16_t>(u16(s, at));
}

std::uint32_t u32(std::string_view s, std::size_t at) {
    return (static_cast<std::uint32_t>(u16(s, at)) << 16) | u16(s, at + 2);
}

void put16(std::string &s, std::uint16_t v) {
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v & 0xff));
}

void put32(std::string &s, std::uint32_t v) {
    put16(s, static_cast<std::uint16_t>(v >> 16));
    put16(s, static_cast<std::uint16_t>(v & 0xffff));
}

void set32(std::string &s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}

std::uint32_t checksum(std::string_view s) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// Composite glyph flags.
constexpr std::uint16_t args_are_words = 0x0001, have_scale = 0x0008, more_components = 0x0020,
                        have_xy_scale = 0x0040, have_two_by_two = 0x0080;

} // namespace

TrueTypeFont::TrueTypeFont(std::map<std::string, std::string> tables) : tables_(std::move(tables)) {
    for (const char *tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"})
        if (table(tag).empty())
            throw Refused(std::string("the font has no '") + tag + "' table");
    std::string_view head = table("head"), hhea = table("hhea");
    units_per_em_ = std::max<int>(16, u16(head, 18));
    long_offsets_ = i16(head, 50) != 0;
    glyph_count_ = u16(table("maxp"), 4);
    metrics_ = std::max<int>(1, u16(hhea, 34));
    auto em = [&](int v) { return static_cast<int>(v * 1000.0 / units_per_em_); };
    bbox_ = {em(i16(head, 36)), em(i16(head, 38)), em(i16(head, 40)), em(i16(head, 42))};
    ascent_ = em(i16(hhea, 4));
    descent_ = em(i16(hhea, 6));
    cap_height_ = ascent_;
    std::string_view os2 = table("OS/2");
    if (os2.size() >= 90 && u16(os2, 0) >= 2)
        cap_height_ = em(i16(os2, 88));
    std::string_view post = table("post");
    if (post.size() >= 16) {
        italic_angle_ = static_cast<std::int32_t>(u32(post, 4)) / 65536.0;
        fixed_pitch_ = u32(post, 12) != 0;
    }

    std::string_view loca = table("loca");
    offsets_.resize(static_cast<std::size_t>(glyph_count_) + 1);
    for (std::size_t g = 0; g < offsets_.size(); ++g)
        offsets_[g] = long_offsets_ ? u32(loca, 4 * g) : 2u * u16(loca, 2 * g);
    std::size_t glyf = table("glyf").size();
    for (std::size_t g = 0; g + 1 < offsets_.size(); ++g)
        if (offsets_[g] > offsets_[g + 1] || offsets_[g + 1] > glyf)
            throw Refused("the font's glyph offsets run outside its glyphs");

    std::string_view hmtx = table("hmtx");
    // Each glyph has its width: the first metrics_ with a side bearing (4 bytes), the rest 2 bytes.
    const std::size_t glyphs = static_cast<std::size_t>(glyph_count_),
                      full = std::min(static_cast<std::size_t>(metrics_), glyphs);
    if (hmtx.size() < 4 * full + 2 * (glyphs - full))
        throw Refused("the font's widths ('hmtx') are fewer than its glyphs");
    advances_.resize(static_cast<std::size_t>(glyph_count_));
    for (int g = 0; g < glyph_count_; ++g) {
        int m = std::min(g, metrics_ - 1);
        // To the hundredth, as the PDF's widths are written: the text's positions are reckoned from them.
        double advance = u16(hmtx, 4 * static_cast<std::size_t>(m)) * 1000.0 / units_per_em_;
        advances_[static_cast<std::size_t>(g)] = std::round(advance * 100) / 100;
    }

    characters_.assign(static_cast<std::size_t>(glyph_count_), 0);
    std::string_view cmap = table("cmap");
    if (cmap.size() >= 4) {
        std::size_t best = 0;
        for (std::size_t i = 0, n = u16(cmap, 2); i < n; ++i) {
            std::size_t rec = 4 + 8 * i;
            if (u16(cmap, rec) == 3 && (u16(cmap, rec + 2) == 1 || u16(cmap, rec + 2) == 0) &&
                u16(cmap, u32(cmap, rec + 4)) == 4)
                best = u32(cmap, rec + 4);
        }
        if (best != 0) {
            std::size_t segments = u16(cmap, best + 6) / 2;
            std::size_t ends = best + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                        ranges = deltas + 2 * segments;
            for (std::size_t s = 0; s < segments; ++s) {
                std::uint32_t start = u16(cmap, starts + 2 * s), end = u16(cmap, ends + 2 * s);
                std::uint16_t delta = u16(cmap, deltas + 2 * s), range = u16(cmap, ranges + 2 * s);
                for (std::uint32_t c = start; c <= end && c != 0xffff; ++c) {
                    std::uint16_t glyph = 0;
                    if (range == 0) {
                        glyph = static_cast<std::uint16_t>(c + delta);
                    } else {
                        std::size_t at = ranges + 2 * s + range + 2 * (c - start);
                        if (at + 2 > cmap.size())
                            break;
                        glyph = u16(cmap, at);
                        if (glyph != 0)
                            glyph = static_cast<std::uint16_t>(glyph + delta);
                    }
                    // The first character that gives a glyph is the one its text reads as.
                    if (glyph != 0 && glyph < glyph_count_ && characters_[glyph] == 0)
                        characters_[glyph] = c;
                }
            }
        }
    }

    std::string_view name = table("name");
    if (name.size() >= 6) {
        std::size_t strings = u16(name, 4);
        for (std::size_t i = 0, n = u16(name, 2); i < n && postscript_name_.empty(); ++i) {
            std::size_t rec = 6 + 12 * i;
            if (u16(name, rec + 6) != 6)
                continue;
            std::size_t length = u16(name, rec + 8), at = strings + u16(name, rec + 10);
            if (at + length > name.size())
                continue;
            bool wide = u16(name, rec) == 3 || u16(name, rec) == 0;
            for (std::size_t k = wide ? 1 : 0; k < length; k += wide ? 2 : 1) {
                char c = name[at + k];
                if (c > ' ' && c < 127 && c != '/' && c != '(' && c != ')' && c != '[' && c != ']' &&
                    c != '<' && c != '>' && c != '{' && c != '}' && c != '%')
                    postscript_name_.push_back(c);
            }
        }
    }
    if (postscript_name_.empty())
        postscript_name_ = "Font";
}

std::string_view TrueTypeFont::table(const char *tag) const {
    auto found = tables_.find(tag);
    return found == tables_.end() ? std::string_view() : std::string_view(found->second);
}

double TrueTypeFont::advance(std::uint16_t glyph) const {
    return glyph < advances_.size() ? advances_[glyph] : 0;
}

char32_t TrueTypeFont::character(std::uint16_t glyph) const {
    return glyph < characters_.size() ? characters_[glyph] : 0;
}

std::string_view TrueTypeFont::glyph_data(std::uint16_t glyph) const {
    if (glyph >= glyph_count_)
        return {};
    return table("glyf").substr(offsets_[glyph], offsets_[glyph + 1u] - offsets_[glyph]);
}

std::set<std::uint16_t> TrueTypeFont::with_components(const std::set<std::uint16_t> &glyphs) const {
    std::set<std::uint16_t> all;
    std::vector<std::uint16_t> todo(glyphs.begin(), glyphs.end());
    todo.push_back(0);
    while (!todo.empty()) {
        std::uint16_t g = todo.back();
        todo.pop_back();
        if (g >= glyph_count_ || !all.insert(g).second)
            continue;
        std::string_view data = glyph_data(g);
        if (data.size() < 10 || i16(data, 0) >= 0)
            continue;
        // A composite glyph: its parts are glyphs of their own that must be kept with it.
        std::size_t at = 10;
        for (;;) {
            std::uint16_t flags = u16(data, at);
            todo.push_back(u16(data, at + 2));
            at += 4 + ((flags & args_are_words) ? 4 : 2);
            if (flags & have_scale)
                at += 2;
            else if (flags & have_xy_scale)
                at += 4;
            else if (flags & have_two_by_two)
                at += 8;
            if (!(flags & more_components))
                break;
        }
    }
    return all;
}

std::string TrueTypeFont::subset(const std::set<std::uint16_t> &glyphs) const {
    std::set<std::uint16_t> kept = with_components(glyphs);
    // Glyphs past the last one kept are left out altogether, with their metrics.
    int count = *kept.rbegin() + 1;
    std::string glyf, loca;
    for (int g = 0; g < count; ++g) {
        put32(loca, static_cast<std::uint32_t>(glyf.size()));
        if (kept.count(static_cast<std::uint16_t>(g))) {
            glyf += glyph_data(static_cast<std::uint16_t>(g));
            while (glyf.size() % 4)
                glyf.push_back('\0');
        }
    }
    put32(loca, static_cast<std::uint32_t>(glyf.size()));
    std::string head(table("head"));
    head[50] = 0;
    head[51] = 1; // long offsets
    set32(head, 8, 0);
    std::string maxp(table("maxp")), hhea(table("hhea"));
    maxp[4] = static_cast<char>(count >> 8);
    maxp[5] = static_cast<char>(count & 0xff);
    int metrics = std::min(metrics_, count);
    hhea[34] = static_cast<char>(metrics >> 8);
    hhea[35] = static_cast<char>(metrics & 0xff);
    std::string_view hmtx = table("hmtx");
    std::string widths(hmtx.substr(0, 4 * static_cast<std::size_t>(metrics)));
    if (count > metrics)
        widths += hmtx.substr(4 * static_cast<std::size_t>(metrics_) +
                                  2 * static_cast<std::size_t>(metrics - metrics_),
                              2 * static_cast<std::size_t>(count - metrics));

    // The hinting programs are left out: the pages are printed and scaled, not drawn on a pixel grid.
    std::map<std::string, std::string> out;
    out["glyf"] = std::move(glyf);
    out["head"] = std::move(head);
    out["hhea"] = std::move(hhea);
    out["hmtx"] = std::move(widths);
    out["loca"] = std::move(loca);
    out["maxp"] = std::move(maxp);

    std::string file;
    auto tables = static_cast<std::uint16_t>(out.size());
    std::uint16_t power = 1, log = 0;
    while (power * 2 <= tables) {
        power = static_cast<std::uint16_t>(power * 2);
        ++log;
    }
    put32(file, 0x00010000);
    put16(file, tables);
    put16(file, static_cast<std::uint16_t>(power * 16));
    put16(file, log);
    put16(file, static_cast<std::uint16_t>(tables * 16 - power * 16));
    std::size_t offset = 12 + 16 * out.size(), head_at = 0;
    for (const auto &[tag, bytes] : out) {
        file += tag;
        put32(file, checksum(bytes));
        put32(file, static_cast<std::uint32_t>(offset));
        put32(file, static_cast<std::uint32_t>(bytes.size()));
        if (tag == "head")
            head_at = offset;
        offset += (bytes.size() + 3) / 4 * 4;
    }
    for (const auto &[tag, bytes] : out) {
        file += bytes;
        while (file.size() % 4)
            file.push_back('\0');
    }
    set32(file, head_at + 8, 0xB1B0AFBAu - checksum(file));
    return file;
}

} // namespace varitask::pdf
