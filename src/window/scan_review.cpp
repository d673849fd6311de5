// The scan review's rules: table rows, how each box is drawn, what a click on it corrects.
#include "window/scan_review.h"

#include "sheets/box_name.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace varitask {
namespace {

std::string file_name(const std::string &path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string joined(const std::vector<std::string> &parts, const char *between) {
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : between) + p;
    return out;
}

/// Why the sheet needs review, then the notes of tasks that are graded but worth a look.
std::string flag_text(const SheetGrade &g) {
    std::vector<std::string> notes;
    for (const TaskGrade &t : g.tasks)
        if (!t.flagged && !t.note.empty())
            notes.push_back("задание " + std::to_string(t.task) + ": " + t.note);
    std::string text = g.needs_review() ? "нужна проверка: " + joined(g.flags, "; ") : "";
    if (!notes.empty())
        text += (text.empty() ? "" : "; ") + joined(notes, "; ");
    return text;
}

/// The column and digit of a pupil box's name ({0, 0} for another name).
std::pair<int, int> column_digit(const std::string &option) {
    std::optional<BoxName> b = BoxName::of_pupil(option);
    return b ? std::pair<int, int>{b->position, b->digit} : std::pair<int, int>{0, 0};
}

/// What identified the sheet, as the teacher reads it.
std::string identified_text(const std::string &by) {
    if (by == "QR")
        return "QR";
    if (by == "second code")
        return "второй код";
    if (by == "assigned")
        return "учитель";
    return "—";
}

} // namespace

SheetRow sheet_row(const SheetGrade &g, const std::string &identified_by) {
    SheetRow r;
    r.file = file_name(g.file);
    r.path = g.file;
    r.page = std::to_string(g.page);
    r.variant = std::to_string(g.variant);
    r.pupil = g.pupil ? std::to_string(*g.pupil) : "?";
    r.score = std::to_string(g.score) + "/" + std::to_string(g.max);
    r.flags = flag_text(g);
    r.identified_by = identified_text(identified_by);
    r.needs_review = g.needs_review();
    return r;
}

RefusedRow refused_row(const PageOutcome &o) {
    return {file_name(o.file),
            o.page > 0 ? std::to_string(o.page) : "—",
            o.reason.empty() ? o.refusal : o.reason,
            o.file,
            o.page,
            o.unidentified};
}

std::vector<ReviewBox> review_boxes(const StoredSheet &s) {
    return box_views(s.reading, s.layout, s.corrections, s.grade);
}

std::optional<ReviewBox> box_at(const std::vector<ReviewBox> &boxes, double x, double y) {
    constexpr double margin = 2;
    std::optional<ReviewBox> best;
    double best_distance = 0;
    for (const ReviewBox &b : boxes) {
        const RectPt &r = b.rect;
        if (x < r.x0 - margin || x > r.x1 + margin || y < r.y0 - margin || y > r.y1 + margin)
            continue;
        const double dx = x - (r.x0 + r.x1) / 2, dy = y - (r.y0 + r.y1) / 2, distance = dx * dx + dy * dy;
        if (!best || distance < best_distance) {
            best = b;
            best_distance = distance;
        }
    }
    return best;
}

Correction toggled_correction(const StoredSheet &sheet, const ReviewBox &clicked) {
    const std::vector<ReviewBox> boxes = review_boxes(sheet);
    if (clicked.task == "pupil") {
        // Both digits of the number: the one clicked, the other as it stands (0 when unknown).
        int digits[3] = {0, 0, 0};
        if (sheet.grade.pupil) {
            digits[1] = *sheet.grade.pupil / 10;
            digits[2] = *sheet.grade.pupil % 10;
        } else {
            std::map<int, std::vector<int>> ticked;
            for (const ReviewBox &b : boxes)
                if (b.task == "pupil" && b.ticked)
                    ticked[column_digit(b.option).first].push_back(column_digit(b.option).second);
            for (int column = 1; column <= 2; ++column)
                digits[column] = ticked[column].size() == 1 ? ticked[column][0] : 0;
        }
        auto [column, digit] = column_digit(clicked.option);
        if (column == 1 || column == 2)
            digits[column] = digit;
        return {"pupil", std::to_string(digits[1] * 10 + digits[2])};
    }
    const std::optional<BoxName> name = BoxName::of_task(clicked.option);
    if (name && name->is_verdict())
        return {clicked.task, clicked.option};
    if (name && name->is_ordered()) {
        std::string rows = "--";
        for (const ReviewBox &b : boxes) {
            std::optional<BoxName> other = BoxName::of_task(b.option);
            if (b.task == clicked.task && b.ticked && other && other->is_ordered() &&
                (other->position == 1 || other->position == 2))
                rows[static_cast<std::size_t>(other->position - 1)] = other->letter;
        }
        const std::size_t row = name->position == 2 ? 1 : 0;
        rows[row] = rows[row] == name->letter ? '-' : name->letter;
        return {clicked.task, rows == "--" ? "-" : rows};
    }
    std::set<std::string> letters;
    for (const ReviewBox &b : boxes)
        if (b.task == clicked.task && b.ticked)
            letters.insert(b.option);
    if (!letters.erase(clicked.option))
        letters.insert(clicked.option);
    std::string value;
    for (const std::string &l : letters)
        value += l;
    return {clicked.task, value.empty() ? "-" : value};
}

std::string sheet_caption(const SheetGrade &g) {
    std::string text = "Вариант " + std::to_string(g.variant) + ", ученик " +
                       (g.pupil ? std::to_string(*g.pupil) : "?") + ": " + std::to_string(g.score) + " из " +
                       std::to_string(g.max);
    if (g.needs_review())
        text += " — нужна проверка: " + joined(g.flags, "; ");
    return text;
}

} // namespace varitask
