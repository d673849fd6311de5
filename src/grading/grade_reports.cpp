// The grading's tables for a spreadsheet: the grades and the box readings, CSV from the store.
#include "grading/grade_reports.h"

#include "core/csv.h"
#include "grading/grading.h"

#include <cstdio>

namespace varitask {
namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

std::string grades_csv(const SeriesStore &store, const std::map<int, std::string> &names) {
    const bool with_names = !names.empty();
    std::string out = std::string("file,page,variant,pupil,") + (with_names ? "name," : "") +
                      "score,max,flagged,answers,notes\n";
    for (const SheetGrade &g : stored_grades(store)) {
        std::string notes;
        for (const std::string &f : g.flags)
            notes += (notes.empty() ? "" : "; ") + f;
        for (const TaskGrade &t : g.tasks)
            if (!t.flagged && !t.note.empty())
                notes += (notes.empty() ? "" : "; ") + ("задание " + std::to_string(t.task) + ": " + t.note);
        std::string pupil = g.pupil ? std::to_string(*g.pupil) : "";
        std::vector<std::string> cells{g.file, std::to_string(g.page), std::to_string(g.variant), pupil};
        if (with_names) {
            auto n = g.pupil ? names.find(*g.pupil) : names.end();
            cells.push_back(n != names.end() ? n->second : "");
        }
        for (std::string cell : {std::to_string(g.score), std::to_string(g.max),
                                 std::string(g.needs_review() ? "yes" : "no"), g.answers(), notes})
            cells.push_back(std::move(cell));
        out += csv_line(cells, "\n");
    }
    return out;
}

std::string boxes_csv(const SeriesStore &store) {
    std::string out = "file,page,variant,task,option,darkness,state\n";
    for (const auto &p : store.pages())
        for (const auto &b : p.boxes)
            out += csv_line({p.file, std::to_string(p.page), std::to_string(p.variant), b.task, b.option,
                             number(b.darkness), b.state},
                            "\n");
    return out;
}

} // namespace varitask
