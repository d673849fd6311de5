#include "exports/html_text.h"

#include "core/number_text.h"

namespace varitask {

std::vector<std::size_t> keyed_options(const VariantTask &task) {
    std::vector<std::size_t> keyed;
    if (task.option_mode == 2 || task.key.empty())
        return keyed;
    for (char letter : task.key) {
        if (letter < 'A' || letter > 'J')
            return {};
        std::size_t index = static_cast<std::size_t>(letter - 'A');
        if (index >= task.options.size())
            return {};
        bool seen = false;
        for (std::size_t k : keyed)
            seen = seen || k == index;
        if (!seen)
            keyed.push_back(index);
    }
    return keyed;
}

std::string answer_html(const VariantTask &task) {
    if (!task.written)
        return {};
    if (task.option_mode == 2)
        return task.key;
    std::vector<std::size_t> keyed = keyed_options(task);
    if (keyed.empty())
        return tochka(task.answer);
    std::string html;
    for (std::size_t k : keyed) {
        if (!html.empty())
            html += "; ";
        html += task.options[k];
    }
    return html;
}

} // namespace varitask
