#include "results/marks.h"

#include "core/files.h"
#include "core/refused.h"
#include "store/series_store.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace varitask {
namespace {

constexpr const char *marks_setting = "marks";

[[noreturn]] void refuse_marks(const std::string &text, const std::string &why) {
    throw Refused("--marks \"" + text + "\": " + why +
                  " (\"3:50,4:70,5:85\": the least percent of the maximum for "
                  "the marks 3, 4 and 5)");
}

std::string percent_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

} // namespace

MarkScale parse_marks(const std::string &text) {
    std::map<int, double> thresholds;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        std::size_t colon = part.find(':');
        if (colon == std::string::npos)
            refuse_marks(text, "\"" + part + "\" is not MARK:PERCENT");
        std::string mark = part.substr(0, colon), percent = part.substr(colon + 1);
        if (mark != "3" && mark != "4" && mark != "5")
            refuse_marks(text, "the marks are 3, 4 and 5, not \"" + mark + "\"");
        if (thresholds.count(mark[0] - '0'))
            refuse_marks(text, "the mark " + mark + " is given twice");
        double value = 0;
        std::size_t used = 0;
        try {
            value = std::stod(percent, &used);
        } catch (const std::logic_error &) {
            used = 0;
        }
        if (percent.empty() || used != percent.size() || !std::isfinite(value) ||
            percent.find_first_not_of("0123456789.-") != std::string::npos)
            refuse_marks(text, "\"" + percent + "\" is not a percent");
        if (value < 0 || value > 100)
            refuse_marks(text, "the percent " + percent + " of the mark " + mark + " is outside 0-100");
        thresholds[mark[0] - '0'] = value;
    }
    for (int mark : {3, 4, 5})
        if (!thresholds.count(mark))
            refuse_marks(text, "the mark " + std::to_string(mark) + " has no percent");
    if (!(thresholds[3] < thresholds[4] && thresholds[4] < thresholds[5]))
        refuse_marks(text, "the percents are out of order: each mark needs more than the one below it");
    return {thresholds[3], thresholds[4], thresholds[5]};
}

std::string marks_text(const MarkScale &scale) {
    return "3:" + percent_text(scale.three) + ",4:" + percent_text(scale.four) +
           ",5:" + percent_text(scale.five);
}

double percent_of(int score, int max) {
    return max > 0 ? 100.0 * score / max : 0;
}

int mark_of(const MarkScale &scale, int score, int max) {
    // Compared as score × 100 against threshold × max, so that 17 of 20 is exactly 85 %.
    const double hundred = 100.0 * score, of = max;
    auto reaches = [&](double threshold) { return max > 0 && hundred >= threshold * of - 1e-9 * of; };
    if (reaches(scale.five))
        return 5;
    if (reaches(scale.four))
        return 4;
    if (reaches(scale.three))
        return 3;
    return 2;
}

MarkScale series_marks(SeriesStore &store, const std::optional<std::string> &given) {
    if (given) {
        MarkScale scale = parse_marks(*given);
        store.set_setting(marks_setting, marks_text(scale));
        return scale;
    }
    if (std::optional<std::string> kept = store.setting(marks_setting)) {
        try {
            return parse_marks(*kept);
        } catch (const Refused &) {
            throw Refused("the series store " + shown(store.file()) +
                          " keeps a mark scale it cannot read (\"" + *kept + "\"): give one with --marks");
        }
    }
    return {};
}

} // namespace varitask
