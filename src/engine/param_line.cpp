#include "engine/param_line.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/random_stream.h"
#include "core/refused.h"

#include <cmath>

namespace varitask {
namespace {

struct Field {
    const char *key;
    char letter;
    enum { width, start, decimals } role;
};

constexpr Field fields[] = {
    {"a=", 'a', Field::width},     {"as=", 'a', Field::start}, {"b=", 'b', Field::width},
    {"bs=", 'b', Field::start},    {"c=", 'c', Field::width},  {"cs=", 'c', Field::start},
    {"d=", 'd', Field::width},     {"ds=", 'd', Field::start}, {"e=", 'e', Field::width},
    {"es=", 'e', Field::start},    {"f=", 'f', Field::width},  {"fs=", 'f', Field::start},
    {"fz=", 'f', Field::decimals}, {"g=", 'g', Field::width},  {"gs=", 'g', Field::start},
    {"gz=", 'g', Field::decimals},
};

[[noreturn]] void refuse(std::string_view line, const std::string &why) {
    throw Refused(
        "the parameter line \"" + to_utf8(std::string(line)) + "\" " + why +
        " (the keys a=;as=;b=;bs=;c=;cs=;d=;ds=;e=;es=;f=;fs=;[fz=;]g=;gs=;[gz=;] stand in this order, "
        "each field ended by \";\")");
}

} // namespace

LetterRanges read_param_line(std::string_view line) {
    LetterRanges ranges;
    std::size_t scan = 0; // 0-based scan position
    for (const Field &field : fields) {
        std::string_view key = field.key;
        if (field.role == Field::decimals && line.find(key) == std::string_view::npos)
            continue; // an absent "fz=" / "gz=" leaves its decimals at 0
        std::size_t end = line.find(';', scan);
        if (end == std::string_view::npos)
            refuse(line, "has no \";\" ending its \"" + std::string(key) + "\" field");
        std::size_t at = line.find(key);
        if (at == std::string_view::npos)
            refuse(line, "has no key \"" + std::string(key) + "\"");
        std::size_t value = at + key.size();
        if (at < scan || value > end)
            refuse(line, "has its key \"" + std::string(key) + "\" out of order");
        double number = text_to_number(line.substr(value, end - value));
        std::size_t slot = static_cast<std::size_t>(field.letter - 'a');
        (field.role == Field::width   ? ranges.width
         : field.role == Field::start ? ranges.start
                                      : ranges.decimals)[slot] = number;
        scan = end + 1;
    }
    return ranges;
}

double value_for_draw(const LetterRanges &ranges, char letter, float r) {
    std::size_t i = static_cast<std::size_t>(letter - 'a');
    double wide = static_cast<double>(r);
    if (letter == 'f' || letter == 'g') {
        double power = std::pow(10.0, ranges.decimals[i]);
        // Rounds the whole sum down, start included: start 1, width 70, one decimal and r = 0.125
        // give 9.75, then floor(97.5) / 10 = 9.7.
        return std::floor(power * (ranges.start[i] + ranges.width[i] * wide)) / power;
    }
    // Only the random part is rounded down. Start -20 and width 18 with r = 0.5 give -11, and any
    // r from 0 up to but not including 1 stays within -20..-3.
    return ranges.start[i] + std::floor(ranges.width[i] * wide);
}

double draw_value(const LetterRanges &ranges, char letter, RandomStream &draws) {
    return value_for_draw(ranges, letter, draws.next());
}

} // namespace varitask
