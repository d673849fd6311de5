#pragma once

#include <string>

namespace varitask {

/// The fixed wording of what a variant is printed in, in one table for every writer that prints
/// it: the variant documents build their fragments from it and the PDF prints it as the documents
/// show it (blanks as a browser shows them). UTF-8 here; "%1" and "%2" stand for the texts put in.
namespace wording {
inline constexpr const char *document_title = "Проект по генерации уравнений";
inline constexpr const char *variant_title = "Вариант теста%1 * * * %2"; ///< number, date
inline constexpr const char *answers = "Ответы";                         ///< over the options; the key
inline constexpr const char *sheet_caption = "Правильные ответы внесите в ниже приведенную таблицу";
inline constexpr const char *task_numbers = " Номера заданий";
inline constexpr const char *right_answer = "Правильный ответ";
inline constexpr const char *answers_title = "Вариант теста  %1 * * * %2"; ///< number, date

// The PDF's own: the pupil's line, its pages' feet and the key's table.
inline constexpr const char *copies = "Варианты теста";
inline constexpr const char *pupil_line = "Фамилия, имя ____________  Класс ______";
inline constexpr const char *variant_page = "Вариант %1, стр. %2"; ///< number, page
inline constexpr const char *key_page = "Ответы, стр. %1";         ///< page
inline constexpr const char *key_task = "Задание";
inline constexpr const char *key_letters = "Ключ";
inline constexpr const char *key_answer = "Ответ";
inline constexpr const char *on_the_sheet = "Ответы отметьте на бланке"; ///< instead of the table
} // namespace wording

/// A phrase of the table (or any UTF-8 text) in windows-1251 with `first` and `second`
/// (windows-1251) put in for "%1" and "%2".
std::string worded(const char *utf8, const std::string &first = "", const std::string &second = "");

/// A windows-1251 text with `first` and `second` put in for "%1" and "%2".
std::string put_in(const std::string &text, const std::string &first, const std::string &second);

/// A phrase as a browser shows it: runs of blanks as one, none at either end.
std::string as_shown(const std::string &text);

} // namespace varitask
