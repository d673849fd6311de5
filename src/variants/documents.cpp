#include "variants/documents.h"

#include "core/cp1251.h"
#include "core/number_text.h"

#include <unordered_map>

namespace varitask {
namespace {

/// Every fragment the documents are made of, in the order they are written. "%1" and "%2" stand
/// for the texts put in.
namespace fragment {
constexpr const char *head = "<head><meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>"
                             "<title>Проект по генерации уравнений</title></head>";
constexpr const char *title = "<h4>Вариант теста%1 * * * %2</h4>";
constexpr const char *table_start = "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0 width=700>";
constexpr const char *question_cell = "<TR ALIGN=center><th>%1</th>";
constexpr const char *expression_cell = "<td width=330 align=center valign=top>%1</td>";
constexpr const char *root_question_cell = "<TR ALIGN=center><td width=550>%1%2</td><td>";
constexpr const char *options_start = "<td width=%1 align=left><ol type=A>";
constexpr const char *options_caption = "<b>Ответы</b>";
constexpr const char *option = "<li>%1";
constexpr const char *options_end = "</ol></td>";
constexpr const char *row_end = "</tr></body></TABLE>";
constexpr const char *sheet_caption = "<h4>Правильные ответы внесите в ниже приведенную таблицу</h4>";
constexpr const char *sheet_table = "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0 bordercolor=#000000>";
constexpr const char *numbers_header = "<TR ALIGN=center><th> Номера заданий</th>";
constexpr const char *sheet_number = "<td align=center>%1</td>";
constexpr const char *answers_header = "</tr><TR ALIGN=center><th>Правильный ответ</th>";
constexpr const char *sheet_blank = "<td><pre>     </pre> </td>";
constexpr const char *table_end = "</tr></body></TABLE>";
constexpr const char *answers_rule = "<h5>____________________________________________________</h5>";
constexpr const char *answers_title = "<h4>Вариант теста  %1 * * * %2</h4>";
constexpr const char *answers_table = "<body><TABLE BORDER=1 cellpadding=3 cellspacing=0>";
constexpr const char *column_header = "<TR ALIGN=center><th> Номера заданий</th><th> Правильный ответ</th></TR>";
constexpr const char *column_row = "<tr><td>%1</td><td>%2</td></tr>";
constexpr const char *column_end = "</TABLE>";
constexpr const char *cell = "<td>%1</td>";
} // namespace fragment

/// A fragment (UTF-8 in the source) as windows-1251 with its texts put in.
std::string fill(const char *utf8, const std::string &first = "", const std::string &second = "") {
    thread_local std::unordered_map<const char *, std::string> converted; // writers run on threads of their own
    auto found = converted.find(utf8);
    if (found == converted.end())
        found = converted.emplace(utf8, cp(utf8)).first;
    const std::string &text = found->second;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void task_row(DocumentLines &d, const VariantTask &t) {
    d.push_back(fill(fragment::table_start));
    if (t.root_start) {
        d.push_back(fill(fragment::root_question_cell, t.question, t.expression));
    } else {
        d.push_back(fill(fragment::question_cell, t.question));
        if (t.expression_cell)
            d.push_back(fill(fragment::expression_cell, t.expression));
    }
    d.push_back(fill(fragment::options_start, std::to_string(t.options_width)));
    d.push_back(fill(fragment::options_caption));
    if (t.option_mode != 2) {
        std::string list;
        for (const std::string &text : t.options)
            list += fill(fragment::option, text);
        d.push_back(list + fill(fragment::options_end));
    }
    d.push_back(fill(fragment::row_end));
}

void answer_sheet(DocumentLines &d, const Variant &v) {
    d.push_back(fill(fragment::sheet_caption));
    d.push_back(fill(fragment::sheet_table));
    d.push_back(fill(fragment::numbers_header));
    for (std::size_t n = 1; n <= v.tasks.size(); ++n)
        d.push_back(fill(fragment::sheet_number, num_to_text(static_cast<double>(n))));
    d.push_back(fill(fragment::answers_header));
    for (std::size_t n = 1; n <= v.tasks.size(); ++n)
        d.push_back(fill(fragment::sheet_blank));
    d.push_back(fill(fragment::table_end));
}

} // namespace

DocumentLines answers_part(const Variant &v) {
    DocumentLines d;
    d.push_back(fill(fragment::answers_rule));
    d.push_back(fill(fragment::answers_title, v.number_text, v.date));
    d.push_back(fill(fragment::answers_table));
    if (v.vertical_answers) {
        d.push_back(fill(fragment::column_header));
        for (const VariantTask &t : v.tasks)
            d.push_back(fill(fragment::column_row, num_to_text(static_cast<double>(t.number)), t.key));
        d.push_back(fill(fragment::column_end));
        return d;
    }
    d.push_back(fill(fragment::numbers_header));
    for (const VariantTask &t : v.tasks)
        d.push_back(fill(fragment::cell, num_to_text(static_cast<double>(t.number))));
    d.push_back(fill(fragment::answers_header));
    for (const VariantTask &t : v.tasks)
        d.push_back(fill(fragment::cell, t.key));
    d.push_back(fill(fragment::table_end));
    return d;
}

DocumentLines variant_document(const Variant &v) {
    DocumentLines d;
    d.push_back(fill(fragment::head));
    d.push_back(fill(fragment::title, v.number_text, v.date));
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
