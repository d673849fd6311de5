// The results as text: the summary on stdout and the CSV tables.
#include "results/results.h"

#include "core/csv.h"

#include <cstdio>

namespace varitask {
namespace {

std::string pupil_text(const PupilResult &p) {
    return p.pupil ? std::to_string(*p.pupil) : "";
}

} // namespace

std::string fixed_text(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string percent_text(double percent) {
    return fixed_text(percent, 1);
}

std::string share_text(double share) {
    return fixed_text(100 * share, 0) + " %";
}

std::string numbers_text(const std::vector<int> &numbers) {
    std::string out;
    for (int n : numbers)
        out += (out.empty() ? "" : ", ") + std::to_string(n);
    return out;
}

std::string summary_text(const ClassResults &r) {
    std::string out = "sheets graded: " + std::to_string(r.pupils.size());
    if (r.waiting_sheets > 0)
        out += " (" + std::to_string(r.waiting_sheets) + " with tasks that wait for the teacher)";
    out += "\nscore: mean " + fixed_text(r.mean, 1) + ", median " + fixed_text(r.median, 1) + " of " +
           std::to_string(r.max_score) + "\n";
    out += "marks (" + marks_text(r.scale) + "): 5: " + std::to_string(r.marks[3]) +
           ", 4: " + std::to_string(r.marks[2]) + ", 3: " + std::to_string(r.marks[1]) +
           ", 2: " + std::to_string(r.marks[0]) + "\n";
    std::string hard;
    for (const ItemResult &i : r.items)
        if (i.sheets > 0 && i.right_share() < ClassResults::hard_share)
            hard += (hard.empty() ? "" : ", ") + std::to_string(i.task) + " (" + share_text(i.right_share()) +
                    ")";
    out += "tasks below 40 % right: " + (hard.empty() ? std::string("none") : hard) + "\n";
    return out;
}

std::string items_csv(const ClassResults &r) {
    std::string out = "task,sheets,right,right_share,unsure,blank_share,discrimination,choices\n";
    for (const ItemResult &i : r.items) {
        std::string choices;
        for (const Choice &c : i.choices)
            choices += (choices.empty() ? "" : "|") + c.label + ":" + std::to_string(c.count);
        out += std::to_string(i.task) + "," + std::to_string(i.sheets) + "," + std::to_string(i.right) + "," +
               fixed_text(i.right_share(), 3) + "," + std::to_string(i.unsure) + "," +
               fixed_text(i.blank_share(), 3) + "," +
               (i.discrimination ? fixed_text(*i.discrimination, 3) : "") + "," + csv_cell(choices) + "\n";
    }
    return out;
}

std::string pupils_csv(const ClassResults &r) {
    std::string out = "number,name,score,max,percent,mark\n";
    for (const PupilResult &p : r.pupils)
        out += pupil_text(p) + "," + csv_cell(p.name) + "," + std::to_string(p.score) + "," +
               std::to_string(p.max) + "," + percent_text(p.percent) + "," + std::to_string(p.mark) + "\n";
    return out;
}

std::string moodle_grades_csv(const ClassResults &r, const std::map<int, ClassPupil> &names,
                              std::vector<std::string> &left_out) {
    std::string out = "idnumber,grade\n";
    for (const PupilResult &p : r.pupils) {
        auto n = p.pupil ? names.find(*p.pupil) : names.end();
        if (n == names.end() || n->second.id.empty()) {
            left_out.push_back(p.pupil ? std::to_string(*p.pupil) : "?");
            continue;
        }
        out += csv_cell(n->second.id) + "," + std::to_string(p.score) + "\n";
    }
    return out;
}

} // namespace varitask
