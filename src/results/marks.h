#pragma once
// The school mark of a score: 5, 4 and 3 from the share of the maximum at or above each one's
// threshold, 2 below the lowest.

#include <optional>
#include <string>

namespace varitask {

class SeriesStore;

/// The least percent of the maximum score that earns each mark.
struct MarkScale {
    double three = 50, four = 70, five = 85;
    bool operator==(const MarkScale &) const = default;
};

/// "3:50,4:70,5:85": each of the marks 3, 4 and 5 once, in any order, with a percent from 0 to
/// 100 that rises with the mark. Refused, quoting the text, otherwise.
MarkScale parse_marks(const std::string &text);

/// The scale as parse_marks reads it: "3:50,4:70,5:85".
std::string marks_text(const MarkScale &scale);

/// The score as a percent of the maximum (0 when the maximum is 0).
double percent_of(int score, int max);

/// The mark of a score: the highest whose threshold the percent reaches.
int mark_of(const MarkScale &scale, int score, int max);

/// The scale of a series: the one given (then kept in the store for the runs after), else the
/// one the store keeps, else the default. A given text is refused as parse_marks refuses it.
MarkScale series_marks(SeriesStore &store, const std::optional<std::string> &given);

} // namespace varitask
