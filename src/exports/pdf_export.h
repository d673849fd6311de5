#pragma once

#include "variants/series_sink.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace varitask {

/// Answer sheets in the pupils' copies: after each variant's task pages, one page a machine reads
/// (exports/answer_sheet.h); the task pages then point to it. `pages` receives, per variant number,
/// the page of its sheet in the PDF (1-based), filled as the variants are drawn.
struct PdfSheets {
    bool on = false;
    std::string series; ///< the series id printed on the sheets
    std::shared_ptr<std::map<int, int>> pages = std::make_shared<std::map<int, int>>();
};

/// The pupils' copies of a series, FILE.pdf (A4, each variant from a new page), and the key of
/// every variant beside it, FILE_otv.pdf. Refused, naming the path, when either cannot be created.
/// The copies' pages are drawn on `threads` threads (0: two, one on a single core).
std::unique_ptr<SeriesSink> pdf_export(const std::filesystem::path &file, const PdfSheets &sheets = {},
                                       int threads = 0);

/// The key PDF that goes with FILE.pdf: FILE_otv.pdf in the same folder.
std::filesystem::path pdf_key_path(const std::filesystem::path &file);

} // namespace varitask
