#pragma once

#include "variants/asked_answer.h"

#include <string>
#include <vector>

namespace varitask {

/// How a number of an asked answer is keyed in Moodle: its value with a decimal point and an
/// absolute tolerance.
struct MoodleNumber {
    std::string value;     ///< "2.5", "-3", "4.12310562561766"
    std::string tolerance; ///< "0", "0.0005", "0.005000001"
    bool rounded = false;  ///< accepted at two decimals: the question must ask for that
};

/// The tolerance follows the precision the question asks: a whole answer exactly; d decimals half
/// a unit of the d-th decimal; a value that is no terminating decimal of at most two places (a cut
/// root, 31/6) at two decimals around its exact value.
MoodleNumber moodle_number(const Exact &e, const AskedAnswer &a);

/// The ways of writing an answer that is no number ("нет решения": also "нет решений", "нет
/// корней", "решений нет", "корней нет"; "любое число": also "x — любое число" ...), UTF-8,
/// compared without regard to case.
std::vector<std::string> word_answers(AskedAnswer::Kind kind);

/// The ways of writing a common fraction ("31/6"; blanks around the bar; "−" for "-"), UTF-8; a
/// whole value asked as a fraction also as the whole number.
std::vector<std::string> fraction_answers(const Exact &e);

/// True when the number is written as a fraction ("31/6").
bool is_fraction(const Exact &e);

/// An answer inside a cloze field: the characters the field's syntax uses, with a backslash.
std::string cloze_escaped(const std::string &utf8);

/// The fields of a cloze question that asks for the answer's values, one per value, each after its
/// label, in the asked order (UTF-8 HTML), and the sentence that says how to write them when the
/// wording does not ("Запишите корни в порядке возрастания.", "Ответ округлите до сотых.").
struct ClozeFields {
    std::string html;
    std::string note;
};
ClozeFields cloze_fields(const AskedAnswer &a);

} // namespace varitask
