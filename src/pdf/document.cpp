#include "pdf/document.h"

#include "pdf/deflate.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace varitask::pdf {
namespace {

constexpr int catalog = 1, page_tree = 2, info = 3;

// Numbers are written with a point whatever the regional settings (printf's "%f" would follow them
// and write a Russian desktop's comma, which no PDF reader takes).
std::string decimal(double v) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
    std::string s(text, written.ptr);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string ref(int object) {
    return std::to_string(object) + " 0 R";
}

/// A text string of the document's information: UTF-16 with its byte order mark, in hex.
std::string text_string(const std::string &utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    for (char16_t c : QString::fromStdString(utf8).toStdU16String())
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(hex[(c >> shift) & 0xf]);
    return out + ">";
}

std::string hex4(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v & 0xffff);
    return text;
}

/// The CMap that reads the glyphs back as their characters (for copying and searching the text).
std::string to_unicode(const TrueTypeFont &font, const std::set<std::uint16_t> &glyphs) {
    std::vector<std::pair<std::uint16_t, char32_t>> map;
    for (std::uint16_t g : glyphs)
        if (char32_t c = font.character(g))
            map.emplace_back(g, c);
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t i = 0; i < map.size(); i += 100) {
        std::size_t n = std::min<std::size_t>(100, map.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            char32_t c = map[k].second;
            std::string u =
                c > 0xffff ? hex4(0xd800 + ((c - 0x10000) >> 10)) + hex4(0xdc00 + ((c - 0x10000) & 0x3ff))
                           : hex4(static_cast<unsigned>(c));
            out += "<" + hex4(map[k].first) + "> <" + u + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

/// The six capital letters before a subset's name, from the glyphs it keeps.
std::string subset_tag(const std::set<std::uint16_t> &glyphs) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint16_t g : glyphs)
        h = (h ^ g) * 1099511628211ull;
    std::string tag;
    for (int i = 0; i < 6; ++i, h /= 26)
        tag.push_back(static_cast<char>('A' + h % 26));
    return tag;
}

} // namespace

Document::Document(Output output, FontSet &fonts, QSizeF page_points)
    : output_(std::move(output)), fonts_(fonts), page_(page_points) {
    offsets_.resize(info + 1, 0);
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

int Document::reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size() - 1);
}

void Document::begin(int object) {
    offsets_[static_cast<std::size_t>(object)] = written_;
    write(std::to_string(object) + " 0 obj\n");
}

void Document::write(std::string_view bytes) {
    written_ += bytes.size();
    if (good_ && !output_(bytes))
        good_ = false;
}

void Document::add(Page page) {
    int contents = reserve(), object = reserve();
    begin(contents);
    write("<< /Length " + std::to_string(page.content.size()) + " /Filter /FlateDecode >>\nstream\n");
    write(page.content);
    write("\nendstream\nendobj\n");

    // A page's fonts in the order of their names: a font's number tells which thread met it first,
    // and the objects of the fonts a page brings in must not follow that.
    std::vector<std::pair<std::string, int>> by_name;
    for (const auto &[font, glyphs] : page.glyphs)
        by_name.emplace_back(fonts_.resource_name(font), font);
    std::sort(by_name.begin(), by_name.end());
    std::vector<std::pair<int, int>> fonts; // its object, the font
    for (const auto &[name, font] : by_name) {
        auto found = font_objects_.find(font);
        if (found == font_objects_.end())
            found = font_objects_.emplace(font, reserve()).first;
        fonts.emplace_back(found->second, font);
        glyphs_[font].merge(page.glyphs[font]);
    }
    std::sort(fonts.begin(), fonts.end());
    std::string dict = "<< /Type /Page /Parent " + ref(page_tree) + " /MediaBox [0 0 " +
                       decimal(page_.width()) + " " + decimal(page_.height()) +
                       "]\n/Resources << /ProcSet [/PDF /Text]";
    if (!fonts.empty()) {
        dict += " /Font <<";
        for (const auto &[obj, font] : fonts)
            dict += " /" + fonts_.resource_name(font) + " " + ref(obj);
        dict += " >>";
    }
    dict += " >>\n/Contents " + ref(contents) + " >>\nendobj\n";
    begin(object);
    write(dict);
    kids_.push_back(object);
}

void Document::write_font(int number, int object) {
    const TrueTypeFont &font = *fonts_.font(number);
    const std::set<std::uint16_t> &glyphs = glyphs_[number];
    std::string name = subset_tag(glyphs) + "+" + font.postscript_name();
    int cid = reserve(), descriptor = reserve(), file = reserve(), unicode = reserve();

    begin(object);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
          ref(cid) + "] /ToUnicode " + ref(unicode) + " >>\nendobj\n");

    std::string widths;
    int last = -2;
    for (std::uint16_t g : glyphs) {
        if (g != last + 1)
            widths += (last >= 0 ? "] " : "") + std::to_string(g) + " [";
        else
            widths += ' ';
        widths += decimal(font.advance(g));
        last = g;
    }
    if (last >= 0)
        widths += "]";
    begin(cid);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
          ref(descriptor) + " /DW 0 /W [" + widths + "] /CIDToGIDMap /Identity >>\nendobj\n");

    int flags = 32 | (font.italic() ? 64 : 0) | (font.fixed_pitch() ? 1 : 0);
    const std::vector<int> &box = font.bbox();
    begin(descriptor);
    write("<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
          " /FontBBox [" + std::to_string(box[0]) + " " + std::to_string(box[1]) + " " +
          std::to_string(box[2]) + " " + std::to_string(box[3]) + "] /ItalicAngle " +
          decimal(font.italic_angle()) + " /Ascent " + std::to_string(font.ascent()) + " /Descent " +
          std::to_string(font.descent()) + " /CapHeight " + std::to_string(font.cap_height()) +
          " /StemV 80 /FontFile2 " + ref(file) + " >>\nendobj\n");

    std::string program = font.subset(glyphs);
    std::string packed = deflated(program);
    begin(file);
    write("<< /Length " + std::to_string(packed.size()) + " /Length1 " + std::to_string(program.size()) +
          " /Filter /FlateDecode >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");

    std::string cmap = deflated(to_unicode(font, glyphs));
    begin(unicode);
    write("<< /Length " + std::to_string(cmap.size()) + " /Filter /FlateDecode >>\nstream\n");
    write(cmap);
    write("\nendstream\nendobj\n");
}

void Document::finish(const std::string &title, const std::string &creator) {
    // In the order the pages first drew them, whichever thread read a font first: the same
    // series gives the same bytes.
    std::vector<std::pair<int, int>> fonts;
    for (const auto &[font, object] : font_objects_)
        fonts.emplace_back(object, font);
    std::sort(fonts.begin(), fonts.end());
    for (const auto &[object, font] : fonts)
        write_font(font, object);

    begin(catalog);
    write("<< /Type /Catalog /Pages " + ref(page_tree) + " >>\nendobj\n");
    std::string kids;
    for (int k : kids_)
        kids += ref(k) + " ";
    begin(page_tree);
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kids_.size()) + " >>\nendobj\n");
    QString made = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    begin(info);
    write("<< /Title " + text_string(title) + " /Creator " + text_string(creator) + " /Producer " +
          text_string(creator) + " /CreationDate (D:" + made.toStdString() + "Z) >>\nendobj\n");

    std::uint64_t xref = written_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[24];
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[i]));
        table += entry;
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + ref(catalog) + " /Info " +
             ref(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    write(table);
}

} // namespace varitask::pdf
