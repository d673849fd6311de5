#include "variants/documents.h"

#include "core/cp1251.h"
#include "core/number_text.h"
#include "variants/wording.h"

namespace varitask {
namespace {

/// Every fragment the documents are made of, in the order they are written (windows-1251), the
/// wording from the table all writers share. "%1" and "%2" stand for the texts put in.
struct Fragments {
    static std::string w(const char *utf8) { return cp(utf8); }

    std::string head = w("<head><meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>"
                         "<title>") +
                       w(wording::document_title) + "</title></head>";
    std::string title = "<h4>" + w(wording::variant_title) + "</h4>";
    std::string table_start = "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0 width=700>";
    std::string question_cell = "<TR ALIGN=center><th>%1</th>";
    std::string expression_cell = "<td width=330 align=center valign=top>%1</td>";
    std::string root_question_cell = "<TR ALIGN=center><td width=550>%1%2</td><td>";
    std::string options_start = "<td width=%1 align=left><ol type=A>";
    std::string options_caption = "<b>" + w(wording::answers) + "</b>";
    std::string option = "<li>%1";
    std::string options_end = "</ol></td>";
    std::string row_end = "</tr></body></TABLE>";
    std::string sheet_caption = "<h4>" + w(wording::sheet_caption) + "</h4>";
    std::string sheet_table = "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0 bordercolor=#000000>";
    std::string numbers_header = "<TR ALIGN=center><th>" + w(wording::task_numbers) + "</th>";
    std::string sheet_number = "<td align=center>%1</td>";
    std::string answers_header = "</tr><TR ALIGN=center><th>" + w(wording::right_answer) + "</th>";
    std::string sheet_blank = "<td><pre>     </pre> </td>";
    std::string table_end = "</tr></body></TABLE>";
    std::string answers_rule = "<h5>____________________________________________________</h5>";
    std::string answers_title = "<h4>" + w(wording::answers_title) + "</h4>";
    std::string answers_table = "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0>";
    std::string column_header = "<TR ALIGN=center><th>" + w(wording::task_numbers) + "</th><th> " +
                                w(wording::right_answer) + "</th></TR>";
    std::string column_row = "<tr><td>%1</td><td>%2</td></tr>";
    std::string column_end = "</TABLE>";
    std::string cell = "<td>%1</td>";
};

const Fragments &fragment() {
    static const Fragments fragments;
    return fragments;
}

/// A fragment with its texts put in.
std::string fill(const std::string &fragment, const std::string &first = "", const std::string &second = "") {
    return put_in(fragment, first, second);
}

void task_row(DocumentLines &d, const VariantTask &t) {
    d.push_back(fill(fragment().table_start));
    if (t.root_start) {
        d.push_back(fill(fragment().root_question_cell, t.question, t.expression));
    } else {
        d.push_back(fill(fragment().question_cell, t.question));
        if (t.expression_cell)
            d.push_back(fill(fragment().expression_cell, t.expression));
    }
    d.push_back(fill(fragment().options_start, std::to_string(t.options_width)));
    d.push_back(fill(fragment().options_caption));
    if (t.option_mode != OptionMode::none) {
        std::string list;
        for (const std::string &text : t.options)
            list += fill(fragment().option, text);
        d.push_back(list + fill(fragment().options_end));
    }
    d.push_back(fill(fragment().row_end));
}

void answer_sheet(DocumentLines &d, const Variant &v) {
    d.push_back(fill(fragment().sheet_caption));
    d.push_back(fill(fragment().sheet_table));
    d.push_back(fill(fragment().numbers_header));
    for (std::size_t n = 1; n <= v.tasks.size(); ++n)
        d.push_back(fill(fragment().sheet_number, num_to_text(static_cast<double>(n))));
    d.push_back(fill(fragment().answers_header));
    for (std::size_t n = 1; n <= v.tasks.size(); ++n)
        d.push_back(fill(fragment().sheet_blank));
    d.push_back(fill(fragment().table_end));
}

} // namespace

DocumentLines answers_part(const Variant &v) {
    DocumentLines d;
    d.push_back(fill(fragment().answers_rule));
    d.push_back(fill(fragment().answers_title, v.number_text, v.date));
    d.push_back(fill(fragment().answers_table));
    if (v.vertical_answers) {
        d.push_back(fill(fragment().column_header));
        for (const VariantTask &t : v.tasks)
            d.push_back(fill(fragment().column_row, num_to_text(static_cast<double>(t.number)), t.key));
        d.push_back(fill(fragment().column_end));
        return d;
    }
    d.push_back(fill(fragment().numbers_header));
    for (const VariantTask &t : v.tasks)
        d.push_back(fill(fragment().cell, num_to_text(static_cast<double>(t.number))));
    d.push_back(fill(fragment().answers_header));
    for (const VariantTask &t : v.tasks)
        d.push_back(fill(fragment().cell, t.key));
    d.push_back(fill(fragment().table_end));
    return d;
}

DocumentLines variant_document(const Variant &v) {
    DocumentLines d;
    d.push_back(fill(fragment().head));
    d.push_back(fill(fragment().title, v.number_text, v.date));
    for (const VariantTask &t : v.tasks)
        if (t.written)
            task_row(d, t);
    answer_sheet(d, v);
    if (!v.answers_separate)
        for (std::string &line : answers_part(v))
            d.push_back(std::move(line));
    return d;
}

std::string document_text(const DocumentLines &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace varitask
