/*
 * Swaps coefficient letters for drawn numbers in one pass from left to right, so draw_value is
 * called in the order the letters stand in the text.
 */
#include "fractions/letters.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace varitask {

std::string replace_letters(std::string_view text, const LetterRanges &ranges, bool in_numerator,
                            RandomStream &draws) {
    std::string built;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case 'a':
        case 'c':
        case 'f':
            built += num_to_text(draw_value(ranges, c, draws));
            break;
        case 'b':
        case 'd': {
            double value = draw_value(ranges, c, draws);
            // In "x+ b" only "x" is left before the minus sign goes on. The min keeps the erase
            // inside a text shorter than two characters.
            built.erase(built.size() - std::min<std::size_t>(2, built.size()));
            built += "-" + num_to_text(std::fabs(value));
            break;
        }
        case 'g':
            if (in_numerator && i > 0 && text[i - 1] == 't')
                built += c;
            else
                built += num_to_text(draw_value(ranges, c, draws));
            break;
        default:
            built += c;
        }
    }
    return built;
}

} // namespace varitask
