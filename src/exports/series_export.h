#pragma once

#include "variants/series_sink.h"
#include "variants/variant.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varitask {

/// The exports are sinks of the press: fed the variants in series order, renamed into place at
/// the end, dropped unfinished without a trace.
using SeriesExport = SeriesSink;

/// Answer sheets in the pupils' copies: after each variant's task pages, one page a machine reads
/// (see answer_sheet.h); the task pages then point to it. `pages` receives, per variant number,
/// the page of its sheet in the PDF (1-based), filled as the variants are drawn.
struct PdfSheets {
    bool on = false;
    std::string series; ///< the series id printed on the sheets
    std::shared_ptr<std::map<int, int>> pages = std::make_shared<std::map<int, int>>();
};

/// The pupils' copies of a series, FILE.pdf (A4, each variant from a new page), and the key of
/// every variant beside it, FILE_otv.pdf. Refused, naming the path, when either cannot be created.
std::unique_ptr<SeriesExport> pdf_export(const std::filesystem::path &file, const PdfSheets &sheets = {});

/// The key PDF that goes with FILE.pdf: FILE_otv.pdf in the same folder.
std::filesystem::path pdf_key_path(const std::filesystem::path &file);

/// A Moodle XML question bank (UTF-8): a category per task "$course$/top/NAME/Задание k" holding
/// a question per variant. `project_name` is windows-1251 like every text of the program.
/// Formulas are TeX for the site's MathJax filter (\( \frac{x-8}{x-7}=2 \)); with `pictures`,
/// PNG pictures with their text as the alternative, for a site without the filter.
std::unique_ptr<SeriesExport> moodle_export(const std::filesystem::path &file,
                                            const std::string &project_name, bool pictures = false);

/// The key for spreadsheets: UTF-8 CSV (RFC 4180) with a header row, one row per variant and task.
std::unique_ptr<SeriesExport> csv_key_export(const std::filesystem::path &file);

/// The export run on a thread of its own: add() copies the variant into a short queue (so memory
/// stays flat however long the series) and returns, while the worker feeds the inner export in
/// order. A failure of the worker refuses the next add(), or complete(), in the caller's thread.
/// The worker prepares the inner export first. begin_complete() asks the worker to complete once
/// the queue is written; complete() waits until it has; commit() renames in the caller's thread.
/// Dropped unfinished, the worker is stopped and the inner export dropped as it would be without
/// the thread. The inner export is used and destroyed on the worker only.
std::unique_ptr<SeriesExport> background_export(std::unique_ptr<SeriesExport> inner);

/// Each export put on a thread of its own, so that they also run beside one another.
std::vector<std::unique_ptr<SeriesExport>> in_background(std::vector<std::unique_ptr<SeriesExport>> exports);

/// Completes every export at once, then commits them all, so that a write failure of one leaves none
/// renamed. Returns every file written.
std::vector<std::filesystem::path> finish_all(const std::vector<std::unique_ptr<SeriesExport>> &exports);

} // namespace varitask
