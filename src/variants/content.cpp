/*
 * Turns a task's HTML into a list of runs: text of one look, symbols, line breaks, formula
 * pictures, and tables whose cells hold such lists themselves. Reader goes through the text once;
 * tags change its style counters and its stack of open tables, and text lands in the innermost
 * open cell with the look then in force. The edge of a block only sets a flag, which the next run
 * settles as a line break. fill_content applies this to the parts of each task once the pictures
 * are known, and equation_text writes such a list back as a plain one-line equation.
 */
#include "variants/content.h"

#include "variants/html_text.h"
#include "variants/variant.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace varitask {

// Compares the look alone, not the kind or the text; a caller that wants to join two runs must
// check the kind itself.
bool Run::same_look(const Run &other) const {
    return bold == other.bold && italic == other.italic && underline == other.underline &&
           script == other.script && size == other.size;
}

namespace {

// A no-break space is not among these, so it survives where blanks are trimmed.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

/// Tags that start and end a block of text: the text after them starts a new line.
bool block_tag(const std::string &name) {
    // A "tr" is looked up here only outside a table; inside one, tag() has already handled it as a
    // row.
    static const char *const names[] = {"p",   "div", "h1", "h2",     "h3",      "h4",         "h5",
                                        "h6",  "li",  "ul", "ol",     "dl",      "dt",         "dd",
                                        "pre", "hr",  "tr", "center", "address", "blockquote", "form"};
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return name == n; });
}

/// Tags whose text a browser does not show.
bool hidden_text_tag(const std::string &name) {
    return name == "style" || name == "script" || name == "title";
}

/// The picture among the press's that an image source names ("ImageF/www 3.bmp", "./www_2.bmp",
/// with "\" or "/"); -1 when none is.
int picture_index(const std::vector<PictureFile> &pictures, std::string name) {
    // Brings the source to the form of the stored names before an exact, case-sensitive
    // comparison: ".\ImageF\www 3.bmp" becomes "ImageF/www 3.bmp".
    std::replace(name.begin(), name.end(), '\\', '/');
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    for (std::size_t k = 0; k < pictures.size(); ++k)
        if (pictures[k].name == name)
            return static_cast<int>(k);
    return -1;
}

/// The HTML font size a <font size=...> sets: 1..7, or relative ("+1", "-2") to the size in force.
int font_size(const std::string &value, int current) {
    std::size_t i = 0;
    while (i < value.size() && blank(value[i]))
        ++i;
    if (i == value.size())
        return current;
    char sign = value[i] == '+' || value[i] == '-' ? value[i++] : 0;
    // A value without a digit here leaves the size in force as it is.
    if (i == value.size() || !std::isdigit(static_cast<unsigned char>(value[i])))
        return current;
    int n = std::atoi(value.c_str() + i);
    // A size of 0 means none was set and counts as 3 for relative values. So "+1" with nothing set
    // gives 4, "-2" at size 2 gives 0, which is raised to 1, and "9" is cut to 7.
    int base = current > 0 ? current : 3;
    return std::clamp(sign == '+' ? base + n : sign == '-' ? base - n : n, 1, 7);
}

// Holds the state of one pass over one text. Styles are counters rather than flags, so that the
// inner closing tag of nested bold does not end the outer one.
class Reader {
public:
    Reader(std::string_view html, const std::vector<PictureFile> &pictures)
        : html_(html), pictures_(pictures) {}

    Content read() {
        std::size_t i = 0;
        while (i < html_.size()) {
            char c = html_[i];
            if (c == '<' && starts_tag(html_, i)) {
                HtmlTag t = read_tag(html_, i);
                if (t.end == std::string_view::npos)
                    break; // the text ends inside a tag: a browser shows nothing of it
                i = t.end;
                if (!t.closing && hidden_text_tag(t.name))
                    i = past_closing(t.name, i);
                else
                    tag(t);
                continue;
            }
            std::size_t length = 0;
            char32_t code = 0;
            // A code that has a cp1251 byte joins the surrounding text as an ordinary character;
            // another becomes a symbol run. An "&" that is no entity falls through and is kept as
            // text.
            if (c == '&' && decode_entity(html_, i, code, length)) {
                char byte = 0;
                if (cp1251_byte(code, byte))
                    character(byte);
                else
                    symbol(code);
                i += length;
                continue;
            }
            // Up to the next tag or entity, the text is characters alone.
            std::size_t next = html_.find_first_of("<&", i + 1);
            // The search began one place on, so a "<" or "&" that opens nothing is taken as text
            // and the loop still advances.
            if (next == std::string_view::npos)
                next = html_.size();
            characters(html_.substr(i, next - i));
            i = next;
        }
        // Tables the text left open are closed from the innermost outward, so that their contents
        // reach the result.
        while (!tables_.empty())
            close_table();
        return std::move(top_);
    }

private:
    // A table being read. Finished cells move from `cell` to `row`, and finished rows from `row`
    // to table.rows.
    struct OpenTable {
        Run table;
        std::vector<Content> row;
        Content cell;
        bool row_open = false, cell_open = false, header = false;
    };

    /// Where the text goes: the open cell, or, outside any cell, the text the table stands in.
    Content &out() { return out_at(tables_.size()); }

    Content &out_at(std::size_t level) {
        // Walks from the innermost table outward to the first one with an open cell. Text between
        // the cells of a nested table thus goes into the outer cell that holds it.
        while (level > 0) {
            OpenTable &t = tables_[level - 1];
            if (t.cell_open)
                return t.cell;
            --level;
        }
        return top_;
    }

    Run looking() const {
        Run r;
        r.bold = bold_ > 0;
        r.italic = italic_ > 0;
        r.underline = underline_ > 0;
        // Superscript wins when both counters are above 0.
        r.script = sup_ > 0   ? Run::Script::superscript
                   : sub_ > 0 ? Run::Script::subscript
                              : Run::Script::normal;
        r.size = sizes_.empty() ? 0 : sizes_.back();
        return r;
    }

    void character(char c) { characters(std::string_view(&c, 1)); }

    /// Characters of the text, all of one look.
    void characters(std::string_view text) {
        // Blanks between the tags of a table are no text of it, nor are blanks at a block's edge.
        bool between_cells = !tables_.empty() && !tables_.back().cell_open;
        // If nothing but blanks is left, the pending break stays pending for the next text.
        while (!text.empty() && (between_cells || break_pending_) && blank(text.front()))
            text.remove_prefix(1);
        if (text.empty())
            return;
        // One character at a time, so that blanks in the middle are dropped too: "a b" between
        // cells gives "ab". The size test ends the recursion.
        if (between_cells && text.size() > 1) {
            for (char c : text)
                character(c);
            return;
        }
        Run look = looking();
        Content &content = out();
        // Must come before the look at content.back(): a break pushed here keeps the new line from
        // being joined to the text before it.
        settle(content);
        if (!content.empty() && content.back().kind == Run::Kind::text && content.back().same_look(look)) {
            content.back().text += text;
            return;
        }
        look.text = std::string(text);
        content.push_back(std::move(look));
    }

    // Each symbol is a run of its own and is not joined to its neighbours.
    void symbol(char32_t code) {
        Run r = looking();
        r.kind = Run::Kind::symbol;
        r.code = code;
        settle(out());
        out().push_back(std::move(r));
    }

    void line_break() {
        Run r;
        r.kind = Run::Kind::line_break;
        // A pending block edge is settled first, so "a</p><br>b" gives two breaks and an empty
        // line between a and b.
        settle(out());
        out().push_back(r);
    }

    /// A block ends or starts: what follows goes on on a line of its own (no empty line, as a
    /// browser shows blocks one under the other; a table is a block of its own already).
    void block_edge() { break_pending_ = true; }

    /// The line break a block edge left, once something follows it.
    void settle(Content &content) {
        // Edges in a row, as in "</p><p>", set the same flag and leave one break between them.
        if (!break_pending_)
            return;
        break_pending_ = false;
        // No break is added at the start of a content, after another break or after a table, since
        // what follows begins a new line there anyway.
        if (!content.empty() && content.back().kind != Run::Kind::line_break &&
            content.back().kind != Run::Kind::table) {
            Run r;
            r.kind = Run::Kind::line_break;
            content.push_back(r);
        }
    }

    void image(const HtmlTag &t) {
        Run r = looking();
        r.kind = Run::Kind::formula;
        std::string src = t.attribute("src");
        r.picture = picture_index(pictures_, src);
        // A source that matches no picture is kept as text, with the index at -1, so the run still
        // tells what was meant.
        if (r.picture < 0)
            r.text = src;
        std::string align = t.attribute("align");
        std::transform(align.begin(), align.end(), align.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        r.middle = align == "absmiddle" || align == "middle";
        settle(out());
        out().push_back(std::move(r));
    }

    void open_table(const HtmlTag &t) {
        // A table starts on its own line, so the pending break is dropped.
        break_pending_ = false;
        OpenTable open;
        open.table.kind = Run::Kind::table;
        std::string align = t.attribute("align");
        std::transform(align.begin(), align.end(), align.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        open.table.centred = align == "center";
        std::string border = t.attribute("border");
        bool has_border = false;
        // The attributes are searched by name to tell a missing border, which gives 0, from one
        // without a value, which gives 1. A given number is held to 0..20.
        for (const auto &[name, value] : t.attributes)
            has_border = has_border || name == "border";
        open.table.border = !has_border      ? 0
                            : border.empty() ? 1
                                             : std::clamp(std::atoi(border.c_str()), 0, 20);
        tables_.push_back(std::move(open));
    }

    void open_row() {
        // A row that was not closed ends where the next one starts.
        close_row();
        tables_.back().row_open = true;
    }

    void open_cell(bool header) {
        OpenTable &t = tables_.back();
        // A cell left open ends here, and a cell without a row tag opens its row itself.
        close_cell();
        break_pending_ = false;
        if (!t.row_open)
            t.row_open = true;
        t.cell_open = true;
        t.header = header;
        // A header cell is bold through the same counter as a bold tag; close_cell takes the step
        // back.
        if (header)
            ++bold_;
    }

    void close_cell() {
        OpenTable &t = tables_.back();
        if (!t.cell_open)
            return;
        break_pending_ = false;
        t.cell_open = false;
        if (t.header)
            bold_ = std::max(0, bold_ - 1);
        t.row.push_back(std::move(t.cell));
        // The moved-from cell is cleared so that the next one starts empty.
        t.cell.clear();
    }

    void close_row() {
        OpenTable &t = tables_.back();
        close_cell();
        if (!t.row_open)
            return;
        t.row_open = false;
        t.table.rows.push_back(std::move(t.row));
        t.row.clear();
    }

    void close_table() {
        close_row();
        Run table = std::move(tables_.back().table);
        // The table leaves the stack before out() is asked for the place, so its run goes into the
        // cell or text around it.
        tables_.pop_back();
        out().push_back(std::move(table));
    }

    void tag(const HtmlTag &t) {
        const std::string &n = t.name;
        int step = t.closing ? -1 : 1;
        // A closing tag without an opening one leaves the depth at 0 instead of cancelling a later
        // opening.
        auto count = [step](int &depth) { depth = std::max(0, depth + step); };
        if (n == "b" || n == "strong")
            count(bold_);
        else if (n == "i" || n == "em")
            count(italic_);
        else if (n == "u" || n == "ins")
            count(underline_);
        else if (n == "sup")
            count(sup_);
        else if (n == "sub")
            count(sub_);
        else if (n == "font" && !t.closing)
            sizes_.push_back(font_size(t.attribute("size"), sizes_.empty() ? 0 : sizes_.back()));
        else if (n == "font" && !sizes_.empty())
            sizes_.pop_back();
        else if (n == "br")
            line_break();
        else if (n == "img" && !t.closing)
            image(t);
        else if (n == "table" && !t.closing)
            open_table(t);
        else if (n == "table" && !tables_.empty())
            close_table();
        else if ((n == "tr" || n == "td" || n == "th") && !tables_.empty())
            table_part(t);
        else if (block_tag(n))
            block_edge();
    }

    void table_part(const HtmlTag &t) {
        if (t.name == "tr")
            t.closing ? close_row() : open_row();
        else
            t.closing ? close_cell() : open_cell(t.name == "th");
    }

    /// Past the closing tag of `name` from `from` on (its text is not shown), or the end of the text.
    std::size_t past_closing(const std::string &name, std::size_t from) const {
        // Closing tags of other names are stepped over. Without a matching one, the rest of the
        // text counts as hidden.
        for (std::size_t at = html_.find("</", from); at != std::string_view::npos;
             at = html_.find("</", at + 2)) {
            HtmlTag t = read_tag(html_, at);
            if (t.name == name)
                return t.end == std::string_view::npos ? html_.size() : t.end;
        }
        return html_.size();
    }

    std::string_view html_;
    const std::vector<PictureFile> &pictures_;
    Content top_;
    std::vector<OpenTable> tables_;
    int bold_ = 0, italic_ = 0, underline_ = 0, sup_ = 0, sub_ = 0;
    std::vector<int> sizes_;
    bool break_pending_ = false;
};

} // namespace

// A formula run holds the position of its picture in `pictures`, so the list must keep its order
// for as long as the content is used.
Content read_content(std::string_view html, const std::vector<PictureFile> &pictures) {
    return Reader(html, pictures).read();
}

void fill_content(Variant &v) {
    for (VariantTask &task : v.tasks) {
        TaskContent &c = task.content;
        c.question = read_content(task.question, v.pictures);
        c.expression = read_content(task.expression, v.pictures);
        // Cleared first, so that filling a variant again does not double the options.
        c.options.clear();
        for (const std::string &option : task.options)
            c.options.push_back(read_content(option, v.pictures));
        c.key = read_content(task.key, v.pictures);
        // A root task and a task in mode "o" have no expression cell and so get an empty equation.
        task.shown_equation = task.expression_cell ? equation_text(c.expression) : std::string();
    }
}

// Writes a content as one line of plain text: spaces go, a decimal comma becomes a point, and line
// breaks become ";". A run of another kind, a symbol included, makes the whole result empty.
std::string equation_text(const Content &content) {
    std::string out;
    for (const Run &r : content) {
        switch (r.kind) {
        case Run::Kind::text: {
            std::string text;
            for (char c : r.text)
                if (c != ' ')
                    text += c == ',' ? '.' : c;
            if (text.empty())
                break;
            // A raised "2" gives "^2" and a raised "10" gives "^(10)", so the whole exponent stays
            // together. An underlined "<" stands for "<=".
            if (r.script == Run::Script::superscript)
                out += "^" + (text.size() > 1 ? "(" + text + ")" : text);
            else if (r.underline && (text == "<" || text == ">"))
                out += text + "=";
            else
                out += text;
            break;
        }
        case Run::Kind::line_break:
            // Breaks at the start or in a row add no empty part between semicolons.
            if (!out.empty() && out.back() != ';')
                out += ';';
            break;
        default:
            return {}; // a formula picture or a table: no equation as text
        }
    }
    while (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

} // namespace varitask
