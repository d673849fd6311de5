// The results dialog linked in: for the window's tests and the screenshots, which link the
// grading code itself.
#include "app/results_dialog.h"
#include "app/results_open.h"

namespace varitask::app {

ResultsDialog *new_results_dialog(const std::filesystem::path &folder, const std::filesystem::path &store,
                                  QWidget *parent) {
    return make_results_dialog(folder, store, parent);
}

} // namespace varitask::app
