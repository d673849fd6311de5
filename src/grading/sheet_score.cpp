// A sheet's score from its readings, its key and the teacher's corrections.
#include "grading/sheet_score.h"

#include "core/refused.h"
#include "sheets/box_name.h"

#include <algorithm>
#include <set>

namespace varitask {
namespace {

bool is_open(const std::vector<std::string> &key) {
    return key.size() == 1 && key[0] == right_verdict;
}

bool is_ordered(const std::vector<std::string> &key) {
    return !key.empty() && is_ordered_box(key[0]);
}

/// The boxes a correction's value ticks.
std::set<std::string> ticked_by(const std::vector<std::string> &key, const std::string &value) {
    std::set<std::string> ticked;
    if (value == "-")
        return ticked;
    if (is_open(key)) {
        ticked.insert(value);
        return ticked;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '-')
            continue;
        ticked.insert(is_ordered(key) ? BoxName::ordered_box(static_cast<int>(i) + 1, value[i]).text()
                                      : BoxName::option_box(value[i]).text());
    }
    return ticked;
}

/// The answer as the grade table shows it.
std::string answer_text(const std::vector<std::string> &key, const std::set<std::string> &ticked) {
    if (is_open(key))
        return ticked.empty() ? "-" : *ticked.begin();
    if (is_ordered(key)) {
        std::string rows;
        for (int row = 1; row <= 2; ++row) {
            std::string in_row;
            for (const std::string &t : ticked)
                if (std::optional<BoxName> b = BoxName::of_task(t);
                    b && b->is_ordered() && b->position == row)
                    in_row += b->letter;
            rows += in_row.empty() ? "-" : in_row;
        }
        return rows;
    }
    std::string letters;
    for (const std::string &t : ticked)
        letters += t;
    return letters.empty() ? "-" : letters;
}

std::optional<int> pupil_number(const std::string &value) {
    if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(value);
}

} // namespace

std::string SheetGrade::answers() const {
    std::string out;
    for (const TaskGrade &t : tasks)
        out += (out.empty() ? "" : "|") + t.answer;
    return out;
}

SheetGrade grade_sheet(const SeriesStore::PageReading &page, const SheetLayout &layout,
                       const std::map<std::string, std::string> &corrections) {
    SheetGrade g;
    g.file = page.file;
    g.page = page.page;
    g.variant = page.variant;
    if (!page.note.empty())
        g.flags.push_back(page.note);

    std::map<std::string, std::map<std::string, std::string>> states; // task → option → state
    for (const SeriesStore::BoxReading &b : page.boxes)
        states[b.task][b.option] = b.state;

    if (auto c = corrections.find("pupil"); c != corrections.end()) {
        g.pupil = pupil_number(c->second);
    } else {
        std::map<int, std::vector<int>> ticked;
        std::set<int> unsure; // columns with an unclear box
        for (const PupilBox &b : layout.pupil_boxes) {
            const std::string &s = states["pupil"][BoxName::pupil_box(b.column, b.digit).text()];
            if (s == "ticked")
                ticked[b.column].push_back(b.digit);
            else if (s != "blank")
                unsure.insert(b.column);
        }
        // Pupils 1 to 9 often leave the tens blank: a tens column wholly blank beside one sure
        // units mark is a 0.
        if (ticked[1].empty() && !unsure.count(1) && !layout.pupil_boxes.empty())
            ticked[1].push_back(0);
        if (unsure.empty() && ticked[1].size() == 1 && ticked[2].size() == 1)
            g.pupil = ticked[1][0] * 10 + ticked[2][0];
    }
    if (!g.pupil)
        g.flags.push_back("номер в списке");

    for (const auto &[task, key] : layout.key) {
        TaskGrade t;
        t.task = task;
        const std::string name = std::to_string(task);
        std::set<std::string> ticked;
        if (auto c = corrections.find(name); c != corrections.end()) {
            ticked = ticked_by(key, c->second);
            t.corrected = true;
        } else {
            for (const SheetBox &b : layout.boxes) {
                if (b.task != task)
                    continue;
                const std::string &s = states[name][b.option];
                if (s == "ticked")
                    ticked.insert(b.option);
                else if (s != "blank")
                    t.flagged = true;
            }
            if (!t.flagged && is_open(key) && ticked.size() != 1) {
                t.flagged = true;
                t.note = ticked.empty() ? "не проверено" : "верно и неверно";
            }
        }
        ++g.max;
        if (t.flagged) {
            t.answer = "?";
            g.flags.push_back("задание " + name + (t.note.empty() ? "" : " (" + t.note + ")"));
            g.tasks.push_back(t);
            continue;
        }
        t.answer = answer_text(key, ticked);
        t.score = ticked == std::set<std::string>(key.begin(), key.end()) ? 1 : 0;
        // Two clear ticks where one answer is asked: a sure reading, and wrong.
        if (is_ordered(key)) {
            for (int row = 1; row <= 2; ++row) {
                int in_row = 0;
                for (const std::string &o : ticked) {
                    std::optional<BoxName> b = BoxName::of_task(o);
                    in_row += b && b->is_ordered() && b->position == row ? 1 : 0;
                }
                if (in_row > 1)
                    t.note = "две отметки";
            }
        } else if (!is_open(key) && key.size() == 1 && ticked.size() > 1) {
            t.note = "две отметки";
        }
        g.score += t.score;
        g.tasks.push_back(t);
    }
    return g;
}

std::set<std::string> correction_boxes(const std::vector<std::string> &key, const std::string &value) {
    return ticked_by(key, value);
}

void check_correction(const SheetLayout &layout, const std::string &task, const std::string &value) {
    if (task == "pupil") {
        if (!pupil_number(value))
            throw Refused("a pupil's number is a whole number from 0 to 99, not \"" + value + "\"");
        return;
    }
    int number = 0;
    try {
        std::size_t used = 0;
        number = std::stoi(task, &used);
        if (used != task.size())
            number = -1;
    } catch (const std::logic_error &) {
        number = -1;
    }
    auto key = layout.key.find(number);
    if (key == layout.key.end())
        throw Refused("variant " + std::to_string(layout.variant) + " has no task " + task + " on its sheet");
    std::set<std::string> options;
    for (const SheetBox &b : layout.boxes)
        if (b.task == number)
            options.insert(b.option);
    if (is_open(key->second)) {
        if (!is_verdict_box(value) && value != "-")
            throw Refused("task " + task + " of variant " + std::to_string(layout.variant) +
                          " is an open answer: its value is \"верно\" or \"неверно\", not \"" + value + "\"");
        return;
    }
    if (is_ordered(key->second) && value != "-" && value.size() != 2)
        throw Refused("task " + task + " of variant " + std::to_string(layout.variant) +
                      " asks two answers in order: give one letter for each (\"AB\"), not \"" + value + "\"");
    for (const std::string &o : ticked_by(key->second, value))
        if (!options.count(o))
            throw Refused("task " + task + " of variant " + std::to_string(layout.variant) +
                          " has no box \"" + o + "\" (\"" + value + "\")");
}

} // namespace varitask
