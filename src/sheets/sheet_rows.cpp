#include "sheets/sheet_rows.h"

#include "core/cp1251.h"
#include "sheets/box_name.h"

namespace varitask {
namespace {

char letter_of(std::size_t k) {
    return static_cast<char>('A' + k);
}

std::string letter(std::size_t k) {
    return BoxName::option_box(letter_of(k)).text();
}

std::string ordered(int position, std::size_t k) {
    return BoxName::ordered_box(position, letter_of(k)).text();
}

} // namespace

std::vector<SheetBoxRow> sheet_rows(const Variant &v, std::map<int, std::vector<std::string>> &key) {
    std::vector<SheetBoxRow> rows;
    for (const VariantTask &t : v.tasks) {
        if (!t.written)
            continue;
        std::string number = std::to_string(t.number);
        if (t.option_mode == OptionMode::none || t.options.empty()) {
            SheetBoxRow r;
            r.task = t.number;
            r.label = number;
            r.open = true;
            r.options = {right_verdict, wrong_verdict};
            rows.push_back(r);
            key[t.number] = {right_verdict};
            continue;
        }
        if (t.keyed_in_order && t.keyed_options.size() == 2) {
            // One row per position of the key, labelled as the wording names it.
            for (int position = 1; position <= 2; ++position) {
                SheetBoxRow r;
                r.task = t.number;
                std::string label = static_cast<std::size_t>(position) <= t.asked.labels.size()
                                        ? to_utf8(t.asked.labels[static_cast<std::size_t>(position - 1)])
                                        : std::to_string(position);
                r.label = number + ", " + label;
                for (std::size_t k = 0; k < t.options.size(); ++k) {
                    r.options.push_back(ordered(position, k));
                    r.letters.push_back(letter(k));
                }
                rows.push_back(r);
            }
            key[t.number] = {ordered(1, t.keyed_options[0]), ordered(2, t.keyed_options[1])};
            continue;
        }
        SheetBoxRow r;
        r.task = t.number;
        r.label = number;
        for (std::size_t k = 0; k < t.options.size(); ++k) {
            r.options.push_back(letter(k));
            r.letters.push_back(letter(k));
        }
        rows.push_back(r);
        std::vector<std::string> keyed;
        for (std::size_t k : t.keyed_options)
            keyed.push_back(letter(k));
        key[t.number] = keyed;
    }
    return rows;
}

int box_row_code(const SheetBox &box) {
    std::optional<BoxName> name = BoxName::of_task(box.option);
    return box.task * 4 + (name && name->is_ordered() ? name->position : 0);
}

int pupil_row_code(const PupilBox &box) {
    return 100000 + box.column;
}

} // namespace varitask
