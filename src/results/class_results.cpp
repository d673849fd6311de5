// The class's results from its graded sheets: scores and marks, and each task's item figures.
#include "results/results.h"

#include "core/files.h"
#include "core/refused.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace varitask {
namespace {

bool is_open_key(const std::vector<std::string> &key) {
    return key.size() == 1 && (key[0] == "верно" || key[0] == "неверно");
}

/// The boxes of a task that count as ticked: the teacher's correction, else the readings.
std::set<std::string> ticked_boxes(const StoredSheet &s, int task, const std::vector<std::string> &key) {
    const std::string name = std::to_string(task);
    if (auto c = s.corrections.find(name); c != s.corrections.end())
        return correction_boxes(key, c->second);
    std::set<std::string> ticked;
    for (const SeriesStore::BoxReading &b : s.reading.boxes)
        if (b.task == name && b.state == "ticked")
            ticked.insert(b.option);
    return ticked;
}

const SeriesStore::Task *task_of(const GradedSheet &g, int number) {
    for (const SeriesStore::Task &t : g.tasks)
        if (t.number == number)
            return &t;
    return nullptr;
}

/// What an option is, whatever letter it has on this variant: its option line, or (for a store
/// that does not keep the lines) the key's mark or the option's text.
std::string option_label(const SeriesStore::Task *t, const std::string &letter) {
    if (t == nullptr || letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
        return letter;
    const std::size_t k = static_cast<std::size_t>(letter[0] - 'A');
    if (k < t->option_rules.size())
        return "#" + t->option_rules[k];
    for (std::size_t i = 0; i < t->keyed.size(); ++i)
        if (static_cast<std::size_t>(t->keyed[i]) == k)
            return i == 0 ? "#пр" : "#пр2";
    return k < t->options.size() ? t->options[k] : letter;
}

/// A box's choice: "#пр", or "1:#пр" for a row of an ordered key, or the box ("верно").
std::string choice_label(const SeriesStore::Task *t, const std::string &box) {
    if (box.size() > 2 && box[1] == ':')
        return box.substr(0, 2) + option_label(t, box.substr(2));
    if (box == "верно" || box == "неверно")
        return box;
    return option_label(t, box);
}

std::string ticked_text(const std::set<std::string> &ticked) {
    std::string text;
    for (const std::string &b : ticked)
        text += (text.empty() ? "" : " ") + b;
    return text.empty() ? "-" : text;
}

double median_of(std::vector<int> scores) {
    if (scores.empty())
        return 0;
    std::sort(scores.begin(), scores.end());
    const std::size_t n = scores.size();
    return n % 2 == 1 ? scores[n / 2] : (scores[n / 2 - 1] + scores[n / 2]) / 2.0;
}

/// Share right of a task among the sheets of a group that decide it.
std::optional<double> group_share(const std::vector<const TaskGrade *> &group) {
    int decided = 0, right = 0;
    for (const TaskGrade *t : group) {
        if (t == nullptr || t->flagged)
            continue;
        ++decided;
        right += t->score;
    }
    if (decided == 0)
        return std::nullopt;
    return double(right) / decided;
}

} // namespace

int group_size(int sheets) {
    return std::max(1, static_cast<int>(std::lround(0.27 * sheets)));
}

ClassResults class_results(const std::vector<GradedSheet> &sheets, const MarkScale &scale,
                           const std::map<int, ClassPupil> &names, const std::string &series) {
    ClassResults r;
    r.series = series;
    r.scale = scale;
    std::set<int> unnamed;
    std::vector<int> scores;
    std::map<int, ItemResult> items;
    std::map<int, std::map<std::string, Choice>> choices;

    for (const GradedSheet &g : sheets) {
        const StoredSheet &s = g.sheet;
        PupilResult p;
        p.file = s.grade.file;
        p.page = s.grade.page;
        p.variant = s.grade.variant;
        p.pupil = s.grade.pupil;
        if (p.pupil && !names.empty()) {
            auto n = names.find(*p.pupil);
            if (n != names.end())
                p.name = n->second.name;
            else
                unnamed.insert(*p.pupil);
        }
        p.score = s.grade.score;
        p.max = s.grade.max;
        p.percent = percent_of(p.score, p.max);
        p.mark = mark_of(scale, p.score, p.max);
        for (const TaskGrade &t : s.grade.tasks) {
            auto key = s.layout.key.find(t.task);
            if (key == s.layout.key.end())
                continue;
            ItemResult &item = items[t.task];
            item.task = t.task;
            item.open = item.open || is_open_key(key->second);
            const SeriesStore::Task *task = task_of(g, t.task);
            if (t.flagged) {
                ++item.unsure;
                p.waiting.push_back(t.task);
                continue;
            }
            ++item.sheets;
            item.right += t.score;
            const std::set<std::string> ticked = ticked_boxes(s, t.task, key->second);
            if (ticked.empty())
                ++item.blank;
            for (const std::string &b : key->second) {
                Choice &c = choices[t.task][choice_label(task, b)];
                c.key = true;
            }
            for (const std::string &b : ticked) {
                Choice &c = choices[t.task][choice_label(task, b)];
                ++c.count;
            }
            if (t.score == 0)
                p.wrong.push_back({t.task, task != nullptr ? task->key : "",
                                   task != nullptr ? task->answer : "", ticked_text(ticked)});
        }
        if (!p.waiting.empty())
            ++r.waiting_sheets;
        scores.push_back(p.score);
        r.max_score = std::max(r.max_score, p.max);
        ++r.marks[static_cast<std::size_t>(p.mark - 2)];
        r.pupils.push_back(std::move(p));
    }

    // The upper and lower groups by total score; among equal scores the earlier sheet first.
    std::vector<std::size_t> order(sheets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return r.pupils[a].score > r.pupils[b].score; });
    const int n = static_cast<int>(sheets.size());
    const int group = group_size(n);
    for (auto &[number, item] : items) {
        std::vector<const TaskGrade *> upper, lower;
        auto grade_of = [&](std::size_t i) -> const TaskGrade * {
            for (const TaskGrade &t : sheets[i].sheet.grade.tasks)
                if (t.task == number)
                    return &t;
            return nullptr;
        };
        for (int i = 0; i < group && n >= 2; ++i) {
            upper.push_back(grade_of(order[static_cast<std::size_t>(i)]));
            lower.push_back(grade_of(order[static_cast<std::size_t>(n - 1 - i)]));
        }
        std::optional<double> top = group_share(upper), bottom = group_share(lower);
        if (top && bottom)
            item.discrimination = *top - *bottom;
        for (auto &[label, c] : choices[number]) {
            c.label = label;
            item.choices.push_back(c);
        }
        // By row for an ordered key ("1:…" before "2:…"), the key first, then the most chosen.
        auto row_of = [](const Choice &c) {
            return c.label.size() > 2 && c.label[1] == ':' ? c.label[0] : '\0';
        };
        std::stable_sort(item.choices.begin(), item.choices.end(), [&](const Choice &a, const Choice &b) {
            if (row_of(a) != row_of(b))
                return row_of(a) < row_of(b);
            if (a.key != b.key)
                return a.key;
            return a.count > b.count;
        });
        r.items.push_back(item);
    }
    if (!scores.empty()) {
        r.mean = std::accumulate(scores.begin(), scores.end(), 0.0) / static_cast<double>(scores.size());
        r.median = median_of(scores);
    }
    r.unnamed.assign(unnamed.begin(), unnamed.end());
    return r;
}

std::vector<GradedSheet> graded_sheets(const SeriesStore &store) {
    std::vector<GradedSheet> out;
    std::map<int, std::vector<SeriesStore::Task>> tasks;
    for (StoredSheet &s : stored_sheets(store)) {
        auto t = tasks.find(s.grade.variant);
        if (t == tasks.end())
            t = tasks.emplace(s.grade.variant, store.tasks(s.grade.variant)).first;
        out.push_back({std::move(s), t->second});
    }
    // In the order of the class list: by the pupil's number, sheets without one last.
    std::stable_sort(out.begin(), out.end(), [](const GradedSheet &a, const GradedSheet &b) {
        const int na = a.sheet.grade.pupil.value_or(1000), nb = b.sheet.grade.pupil.value_or(1000);
        return na < nb;
    });
    if (out.empty())
        throw Refused("the series store " + shown(store.file()) +
                      " holds no graded sheet yet: grade the scans first (varitask grade " +
                      shown(store.file()) + " SCAN...)");
    return out;
}

} // namespace varitask
