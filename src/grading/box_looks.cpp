#include "grading/box_looks.h"

#include <algorithm>
#include <set>

namespace varitask {
namespace {

using States = std::map<std::string, std::map<std::string, std::string>>; // task → option → state

States states_of(const SeriesStore::PageReading &reading) {
    States states;
    for (const SeriesStore::BoxReading &b : reading.boxes)
        states[b.task][b.option] = b.state;
    return states;
}

bool ordered(const std::vector<std::string> &key) {
    return !key.empty() && key[0].size() > 2 && key[0][1] == ':';
}

} // namespace

std::vector<BoxView> box_views(const SeriesStore::PageReading &reading, const SheetLayout &layout,
                               const std::map<std::string, std::string> &corrections,
                               const SheetGrade &grade) {
    States states = states_of(reading);
    std::map<int, const TaskGrade *> graded;
    for (const TaskGrade &t : grade.tasks)
        graded[t.task] = &t;

    // What counts as ticked now: the teacher's correction, else the reading.
    std::vector<BoxView> boxes;
    std::map<int, std::set<std::string>> ticked; // task → options
    for (const SheetBox &b : layout.boxes) {
        BoxView v{std::to_string(b.task), b.option, b.rect};
        auto key = layout.key.find(b.task);
        auto correction = corrections.find(v.task);
        if (correction != corrections.end() && key != layout.key.end()) {
            v.corrected = true;
            v.ticked = correction_boxes(key->second, correction->second).count(b.option) > 0;
        } else {
            v.ticked = states[v.task][b.option] == "ticked";
        }
        if (v.ticked)
            ticked[b.task].insert(b.option);
        boxes.push_back(v);
    }
    for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
        const SheetBox &b = layout.boxes[i];
        BoxView &v = boxes[i];
        auto t = graded.find(b.task);
        auto key = layout.key.find(b.task);
        if (t == graded.end() || key == layout.key.end())
            continue;
        if (t->second->flagged) {
            // Only what is unsure stands out; a task unsure as a whole (an open answer not yet
            // judged, both verdicts ticked) shows every box.
            auto &row = states[v.task];
            const bool any_unsure =
                std::any_of(row.begin(), row.end(), [](const auto &s) { return s.second == "flagged"; });
            if (!any_unsure || row[b.option] == "flagged")
                v.look = BoxLook::unclear;
            else
                v.look = v.ticked ? BoxLook::read : BoxLook::blank;
            continue;
        }
        // Right or wrong: the task's verdict, or for an ordered key the verdict of the box's row.
        bool right = t->second->score == 1;
        if (ordered(key->second)) {
            const std::string row = b.option.substr(0, 2);
            std::set<std::string> in_row, keyed_row;
            for (const std::string &o : ticked[b.task])
                if (o.rfind(row, 0) == 0)
                    in_row.insert(o);
            for (const std::string &o : key->second)
                if (o.rfind(row, 0) == 0)
                    keyed_row.insert(o);
            right = in_row == keyed_row;
        }
        const bool keyed = std::find(key->second.begin(), key->second.end(), b.option) != key->second.end();
        if (v.ticked)
            v.look = right ? BoxLook::right : BoxLook::wrong;
        else
            v.look = keyed && !right ? BoxLook::missed : BoxLook::blank;
    }

    auto pupil = corrections.find("pupil");
    std::optional<int> corrected_pupil;
    if (pupil != corrections.end() && grade.pupil)
        corrected_pupil = grade.pupil;
    auto column_unsure = [&](int column) {
        for (const PupilBox &b : layout.pupil_boxes)
            if (b.column == column &&
                states["pupil"][std::to_string(column) + ":" + std::to_string(b.digit)] == "flagged")
                return true;
        return false;
    };
    for (const PupilBox &b : layout.pupil_boxes) {
        BoxView v{"pupil", std::to_string(b.column) + ":" + std::to_string(b.digit), b.rect};
        const std::string &state = states["pupil"][v.option];
        if (corrected_pupil) {
            v.corrected = true;
            v.ticked = b.digit == (b.column == 1 ? *corrected_pupil / 10 : *corrected_pupil % 10);
        } else {
            v.ticked = state == "ticked";
        }
        if (v.ticked && grade.pupil)
            v.look = BoxLook::pupil;
        else if (v.ticked)
            v.look = column_unsure(b.column) ? BoxLook::read : BoxLook::unclear; // two digits in a column
        else
            v.look = !v.corrected && state == "flagged" ? BoxLook::unclear : BoxLook::blank;
        boxes.push_back(v);
    }
    return boxes;
}

std::string pupil_text(const SeriesStore::PageReading &reading, const SheetLayout &layout,
                       const SheetGrade &grade) {
    if (grade.pupil)
        return (*grade.pupil < 10 ? "0" : "") + std::to_string(*grade.pupil);
    States states = states_of(reading);
    std::string text;
    for (int column = 1; column <= 2; ++column) {
        std::vector<int> digits;
        bool unsure = false;
        for (const PupilBox &b : layout.pupil_boxes) {
            if (b.column != column)
                continue;
            const std::string &s = states["pupil"][std::to_string(column) + ":" + std::to_string(b.digit)];
            if (s == "ticked")
                digits.push_back(b.digit);
            else if (s != "blank")
                unsure = true;
        }
        text += !unsure && digits.size() == 1 ? std::to_string(digits[0]) : "?";
    }
    return text;
}

} // namespace varitask
