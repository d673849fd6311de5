#include "checks/instance_checks.h"

#include "core/cp1251.h"
#include "core/number_text.h"
#include "variants/options.h"

namespace varitask::checks {

std::vector<std::string> instance_faults(const VariantTask &t, const std::vector<std::string> &options_read) {
    std::vector<std::string> faults;
    auto unblanked = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    const bool read = options_read.size() == t.options.size();
    if (t.option_mode != OptionMode::none)
        for (std::size_t i = 0; i < t.options.size(); ++i)
            for (std::size_t j = 0; j < i; ++j) {
                if (reads_alike(t.options[i], t.options[j])) {
                    faults.push_back("two options read \"" + to_utf8(t.options[i]) + "\"");
                    break;
                }
                if (read && unblanked(options_read[i]) == unblanked(options_read[j])) {
                    faults.push_back("two options read \"" + options_read[i] + "\"");
                    break;
                }
            }
    if (t.option_mode == OptionMode::none || t.options.empty() || t.answer_rule == "v" || t.pair_answer)
        return faults;
    std::string expected = tochka(t.answer);
    if (expected.size() > 11)
        expected.resize(11);
    std::size_t k = t.key.empty() ? 0 : static_cast<std::size_t>(t.key[0] - 'A') + 1;
    if (k < 1 || k > t.options.size() || !reads_alike(t.options[k - 1], expected))
        faults.push_back("the key " + t.key + " does not point at the answer \"" + to_utf8(t.answer) + "\"");
    return faults;
}

} // namespace varitask::checks
