/*
 * Supplies the fixed answer words in windows-1251; each is converted once, on first use, and
 * callers share a reference to that one string.
 */
#include "variants/answer_words.h"

#include "core/cp1251.h"

namespace varitask {

const std::string &no_solution() {
    static const std::string text = cp("нет решения");
    return text;
}

const std::string &any_number() {
    static const std::string text = cp("любое число");
    return text;
}

const std::string &correct_mark() {
    static const std::string text = cp("пр");
    return text;
}

const std::string &second_mark() {
    static const std::string text = cp("пр2");
    return text;
}

} // namespace varitask
