#pragma once

#include <filesystem>

class QWidget;

namespace varitask::app {

class ResultsDialog;

/// A new "Итоги…" dialog for the working folder, showing `store` when one is given. Its code comes
/// with the grading module, which the program loads here (see cli/grading_on_demand.cpp); refused,
/// saying what is missing, when it cannot be loaded.
ResultsDialog *new_results_dialog(const std::filesystem::path &folder, const std::filesystem::path &store,
                                  QWidget *parent);

} // namespace varitask::app
