#include "exports/keys.h"

#include "core/number_text.h"

namespace varitask {
namespace {

Run text_run(std::string text) {
    Run r;
    r.text = std::move(text);
    return r;
}

} // namespace

std::vector<std::size_t> keyed_options(const VariantTask &task) {
    std::vector<std::size_t> keyed;
    if (task.option_mode == OptionMode::none || task.key.empty())
        return keyed;
    for (char letter : task.key) {
        if (letter < 'A' || letter > 'J')
            return {};
        std::size_t index = static_cast<std::size_t>(letter - 'A');
        if (index >= task.content.options.size())
            return {};
        bool seen = false;
        for (std::size_t k : keyed)
            seen = seen || k == index;
        if (!seen)
            keyed.push_back(index);
    }
    return keyed;
}

Content answer_content(const VariantTask &task) {
    if (!task.written)
        return {};
    if (task.option_mode == OptionMode::none) {
        // The answer the question asks, as the key writes it: "-8" for the smaller root, where
        // the key entry also names the other one ("-8! 8").
        std::string asked = asked_answer_text(task.asked);
        return asked.empty() ? task.content.key : Content{text_run(asked)};
    }
    std::vector<std::size_t> keyed = keyed_options(task);
    if (keyed.empty())
        return {text_run(tochka(task.answer))};
    Content answer;
    for (std::size_t k : keyed) {
        if (!answer.empty())
            answer.push_back(text_run("; "));
        const Content &option = task.content.options[k];
        answer.insert(answer.end(), option.begin(), option.end());
    }
    return answer;
}

} // namespace varitask
