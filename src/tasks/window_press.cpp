/*
 * Translates between the form and a press: window_press_request gathers the blocks and settings,
 * and variant_written moves the counters on after a variant. Both work through Text3, the number
 * of variants written, so the next request for a series asks only for the rest unless the whole
 * series is wanted.
 */
#include "tasks/window_press.h"

#include "core/number.h"
#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace varitask {
namespace {

/// The number text without its sign blank: 7 gives "7".
std::string plain_number(double value) {
    std::string text = num_to_text(value);
    return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

} // namespace

std::vector<ProjectBlock> project_blocks(const ProgramState &s) {
    std::vector<ProjectBlock> blocks;
    // The clamp keeps the 1-based loop within the block limit, even if the stored count is off.
    int count = std::clamp(static_cast<int>(s.block_count), 0, ProgramState::max_blocks);
    for (int i = 1; i <= count; ++i) {
        ProjectBlock b;
        b.path = s.block_paths[static_cast<std::size_t>(i)];
        for (std::size_t r = 0; r < b.selected.size(); ++r)
            b.selected[r] = s.block_selection[r][static_cast<std::size_t>(i)] == 1;
        b.one_of = s.block_selection[15][static_cast<std::size_t>(i)] == 1;
        blocks.push_back(b);
    }
    return blocks;
}

PressRequest window_press_request(const ProgramState &s, bool whole_series) {
    const Form1Controls &f = s.form;
    PressRequest r;
    r.blocks = project_blocks(s);
    r.date = f.Text6.caption;
    r.no_options = f.Check5.ticked;
    r.answers_apart = f.Check6.ticked;
    r.first = static_cast<int>(s.nom_file);
    r.picture_base = s.n_pic;
    double series = text_to_number(f.Text5.caption);
    double written = text_to_number(f.Text3.caption);
    double count = 1;
    // With Text5 at 10 and Text3 at 3, a whole series gives 10 and a continued one 7.
    if (f.Check4.ticked)
        count = whole_series ? series : series - written;
    // The finite check and the cap of a million come before the cast, because converting an
    // out-of-range double to int is undefined; anything below 1 becomes 1.
    r.count = std::isfinite(count) && count >= 1 ? static_cast<int>(std::min(count, 1e6)) : 1;
    return r;
}

void variant_written(ProgramState &s, double pictures_counted, const std::vector<std::string> &keys,
                     bool answers_apart) {
    Form1Controls &f = s.form;
    double written = text_to_number(f.Text3.caption) + 1;
    f.Text3.caption = plain_number(written);
    s.nom_file = written + 1;
    s.n_pic += pictures_counted;
    s.answer_keys.fill("");
    // Slot 0 stays empty because tasks count from 1; keys beyond the array's end are dropped.
    for (std::size_t k = 0; k < keys.size() && k + 1 < s.answer_keys.size(); ++k)
        s.answer_keys[k + 1] = keys[k];
    if (answers_apart)
        s.kl_vhoda = 1;
    // The bar shows this variant before the window repaints.
    if (f.Check4.ticked) {
        double series = text_to_number(f.Text5.caption);
        // A shape6_width of 200 with 3 of 10 written gives 60; the test prevents division by zero
        // and a bar wider than its frame.
        if (series >= written && series > 0)
            f.shape7_width = static_cast<int>(f.shape6_width * written / series);
    }
}

} // namespace varitask
