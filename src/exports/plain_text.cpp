/*
 * Turns a content, a list of runs in windows-1251 with symbols, formulas and nested tables, into
 * one trimmed line of UTF-8, and tells whether it would show anything. read() walks the runs and
 * feeds a Line, which collapses blanks as they arrive and converts the gathered bytes when UTF-8
 * text has to follow them or the line ends. The last two functions are independent helpers for XML
 * text and single characters.
 */
#include "exports/plain_text.h"

#include "core/cp1251.h"

namespace varitask {
namespace {

bool blank(char c) {
    // The cast matters where char is signed: Cyrillic letters from 0xC0 up would be negative and
    // count as control characters. 0xA0 is the no-break space.
    return c == ' ' || static_cast<unsigned char>(c) < 32 || c == '\xA0';
}

/// The line being read: windows-1251 text gathered and turned into UTF-8 as a whole.
class Line {
public:
    void text(std::string_view cp1251) {
        for (char c : cp1251)
            varitask::blank(c) ? space() : void(pending_ += c);
    }
    void utf8(const std::string &text) {
        // The gathered windows-1251 bytes go out first, or the symbol would land ahead of the text
        // before it.
        flush();
        out_ += text;
    }
    void space() {
        // Looks at the last character written, in pending_ or, when that is empty, in out_. A
        // blank after a blank or at the very start is dropped, so callers may ask for one freely.
        if (pending_.empty() ? !out_.empty() && out_.back() != ' ' : pending_.back() != ' ')
            pending_ += ' ';
    }
    std::string done() {
        flush();
        std::size_t first = out_.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        return out_.substr(first, out_.find_last_not_of(' ') - first + 1);
    }

private:
    void flush() {
        out_ += to_utf8(pending_);
        pending_.clear();
    }
    std::string out_, pending_;
};

void read(const Content &content, const Variant &v, Line &line) {
    bool superscript = false;
    for (const Run &run : content) {
        bool raised = run.script == Run::Script::superscript &&
                      (run.kind == Run::Kind::text || run.kind == Run::Kind::symbol);
        // One caret opens a stretch of raised runs: x followed by superscripts 2 and n gives x^2n.
        // A run of another kind ends the stretch, so a superscript after it gets a caret of its
        // own.
        if (raised && !superscript)
            line.text("^");
        superscript = raised;
        switch (run.kind) {
        case Run::Kind::text:
            line.text(run.text);
            break;
        case Run::Kind::symbol:
            line.utf8(utf8_of(run.code));
            break;
        case Run::Kind::line_break:
            line.space();
            break;
        case Run::Kind::formula:
            // The sign is tested before the cast, which would turn a negative index into a huge
            // one.
            if (run.picture >= 0 && static_cast<std::size_t>(run.picture) < v.pictures.size()) {
                line.text(formula_text(v.pictures[run.picture]));
            } else {
                // With no picture to read, the name after the last slash stands in: img/eq5.gif
                // becomes [eq5.gif].
                std::size_t slash = run.text.find_last_of('/');
                line.text("[" + (slash == std::string::npos ? run.text : run.text.substr(slash + 1)) + "]");
            }
            break;
        case Run::Kind::table:
            for (const std::vector<Content> &row : run.rows)
                for (const Content &cell : row) {
                    // Blanks on both sides keep neighbouring cells apart, and Line merges the
                    // doubles: rows a, b and c, d read as "a b c d".
                    line.space();
                    read(cell, v, line);
                    line.space();
                }
            break;
        }
    }
}

} // namespace

std::string plain_text(const Content &content, const Variant &v) {
    Line line;
    read(content, v, line);
    return line.done();
}

bool shows_nothing(const Content &content, const Variant &v) {
    for (const Run &run : content) {
        switch (run.kind) {
        case Run::Kind::text:
            for (char c : run.text)
                if (!blank(c))
                    return false;
            break;
        case Run::Kind::symbol:
            return false;
        case Run::Kind::line_break:
            break;
        case Run::Kind::formula:
            // A formula without its picture counts as showing nothing here, although plain_text
            // writes its name in brackets.
            if (run.picture >= 0 && static_cast<std::size_t>(run.picture) < v.pictures.size())
                return false;
            break;
        case Run::Kind::table:
            for (const std::vector<Content> &row : run.rows)
                for (const Content &cell : row)
                    if (!shows_nothing(cell, v))
                        return false;
            break;
        }
    }
    return true;
}

std::string xml_text(std::string_view cp1251) {
    std::string utf8 = to_utf8(cp1251);
    std::string out;
    out.reserve(utf8.size());
    // Testing single bytes is enough, as every byte of a multi-byte UTF-8 character is 0x80 or
    // more. Markup characters such as & and < pass through unescaped.
    for (char c : utf8) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 && c != '\t' && c != '\n' && c != '\r')
            continue;
        out += c;
    }
    return out;
}

std::string utf8_of(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+2264 becomes E2 89 A4.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace varitask
