#pragma once

#include "variants/series_sink.h"

#include <filesystem>
#include <memory>
#include <string>

namespace varitask {

/// A Moodle XML question bank (UTF-8): a category per task "$course$/top/NAME/Задание k" holding
/// a question per variant. `project_name` is windows-1251 like every text of the program.
/// Formulas are TeX for the site's MathJax filter (\( \frac{x-8}{x-7}=2 \)); with `pictures`,
/// PNG pictures with their text as the alternative, for a site without the filter.
std::unique_ptr<SeriesSink> moodle_export(const std::filesystem::path &file, const std::string &project_name,
                                          bool pictures = false);

} // namespace varitask
