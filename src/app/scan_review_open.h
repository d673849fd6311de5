#pragma once

#include <filesystem>

class QWidget;

namespace varitask::app {

class ScanReviewDialog;

/// A new "Проверка бланков…" dialog for the working folder. The program loads the grading code,
/// and the image, PDF and code-reading libraries with it, only here (see cli/grading_on_demand.cpp);
/// refused, saying what is missing, when it cannot be loaded.
ScanReviewDialog *new_scan_review_dialog(const std::filesystem::path &folder, QWidget *parent);

} // namespace varitask::app
