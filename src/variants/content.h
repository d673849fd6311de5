#pragma once

#include "core/drawing.h"

#include <string>
#include <string_view>
#include <vector>

namespace varitask {

struct Run;
struct Variant;

/// A text of a variant as the pupil reads it: its runs in reading order.
using Content = std::vector<Run>;

/// One piece of a text: characters of one look, a line break, a formula picture, or a table.
struct Run {
    enum class Kind {
        text,       ///< `text`: windows-1251 as written (blanks stand as written; entities decoded)
        symbol,     ///< one character windows-1251 has none for (written as an entity): `code`
        line_break, ///< a new line starts
        formula,    ///< a formula picture of the variant: `picture`
        table,      ///< cells side by side (a system's brace beside its equations): `rows`
    };
    enum class Script { normal, superscript, subscript };

    Kind kind = Kind::text;
    std::string text; ///< text; for a formula the press left no picture of, the name it was given
    char32_t code = 0;
    bool bold = false, italic = false, underline = false;
    Script script = Script::normal;
    int size = 0; ///< the HTML font size 1..7 the characters are written in; 0: the text's own

    int picture = -1;    ///< formula: index into Variant::pictures; -1 when the press left none
    bool middle = false; ///< formula: centred on the line (else it stands on the line's base)

    bool centred = false;                   ///< table: centred in the width of its text
    int border = 0;                         ///< table: the width of its cells' borders, 0 for none
    std::vector<std::vector<Content>> rows; ///< table: the cells of each row

    /// Runs of the same kind and look (the formula, the table: the same one).
    bool operator==(const Run &) const = default;

    /// True when the two runs' characters look alike (bold, italic, underline, script, size).
    bool same_look(const Run &other) const;
};

/// What a task shows, read once from the texts the engines wrote, for every writer that is not
/// the variant document itself.
struct TaskContent {
    Content question;             ///< the question cell (a root task's question without its picture)
    Content expression;           ///< the expression cell, or the root task's picture
    std::vector<Content> options; ///< in list order, A, B, C ...
    Content key;                  ///< the key entry (letters; the answer itself without options)

    bool operator==(const TaskContent &) const = default;
};

/// The content of an HTML text as a browser shows it: tags that change the look of characters
/// (b strong i em u sup sub font size), line breaks (br and the ends of blocks: p div li h1..h6
/// ...), pictures (img; `pictures` are the press's, and a source none of them is named by keeps
/// its name), tables (table tr td th), entities decoded, a "<" that starts no tag as text. Other
/// tags are dropped with their text kept; comments and the text of style, script and title are
/// dropped. windows-1251 in.
Content read_content(std::string_view html, const std::vector<PictureFile> &pictures);

/// Fills every task's content from the texts the engines wrote into the variant's cells, and the
/// shown equation of a task whose expression stands as text.
void fill_content(Variant &v);

/// The equation a content shows, as an evaluator takes it: blanks dropped, a superscript as "^"
/// (grouped when longer than one character), an underlined "<" / ">" as "<=" / ">=", decimal commas
/// as points, the lines of a system joined by ";" ("2x^2-6x+4=0", "x+y=5;x-y=-3"). Empty for a
/// content that holds a formula picture or a table. windows-1251 in and out.
std::string equation_text(const Content &content);

} // namespace varitask
