#pragma once

// The outputs of a press beside its HTML documents, set up alike for the command line and the
// window: what the teacher asked for in, the sinks and the steps after the commit out.

#include "exports/pdf_export.h"
#include "store/series_store.h"
#include "tasks/press_request.h"
#include "variants/series_sink.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varitask {

/// What the teacher asked a press to write besides the HTML documents; an empty path asks for
/// nothing of its kind.
struct OutputsAsked {
    std::filesystem::path pdf;     ///< the pupils' copies, and FILE_otv.pdf with the key
    bool sheets = false;           ///< with pdf: an answer sheet after each variant's pages
    std::filesystem::path moodle;  ///< the Moodle XML bank
    std::string moodle_category;   ///< windows-1251: the bank's categories are named so
    bool moodle_pictures = false;  ///< formulas as PNG pictures, not TeX
    std::filesystem::path key_csv; ///< the key as CSV
    std::filesystem::path series;  ///< the series store
    /// Each output named beside the file, for the message when two name the same file
    /// ("--pdf", "--moodle", ...; by default the outputs' kinds).
    std::string pdf_name = "pdf", key_name = "pdf (its key)", moodle_name = "moodle", csv_name = "key csv",
                series_name = "series store";
};

/// A series store continues its series: with a store that exists, the request takes its next
/// number, its seed and the pictures it numbered; `start` is the first number the teacher gave.
/// Refused (naming what differs) when the store holds another request. Call it before the seed
/// is drawn; without a store asked for, it changes nothing.
StorePlan continue_series(const OutputsAsked &asked, PressRequest &request, std::optional<int> start);

/// The outputs of one press, opened: every file created under a temporary name already (so a path
/// that takes no file refuses the press before it writes anything), the temporary files a killed
/// press left for them removed, each export on a thread of its own beside the press.
class PressOutputs {
public:
    /// Refused, naming the file, when two outputs name the same file or one cannot be created.
    /// `request` carries its seed already; `plan` is what continue_series returned.
    PressOutputs(const OutputsAsked &asked, const PressRequest &request, const StorePlan &plan);
    PressOutputs(const PressOutputs &) = delete;
    PressOutputs &operator=(const PressOutputs &) = delete;

    /// The sinks in the order the press feeds them: the store first (it holds the variants whose
    /// documents are written), then the exports.
    std::vector<SeriesSink *> sinks();
    bool has_exports() const { return !exports_.empty(); }
    /// Temporary files of these outputs an interrupted press had left, removed.
    int stale_removed() const { return stale_removed_; }

    /// After a press whose sinks are committed: the store records where the sheets are in the PDF.
    void after_commit();
    /// Drops the exports unfinished (their temporary files go); the store is left to its own.
    void drop_exports() { exports_.clear(); }

private:
    OutputsAsked asked_;
    PdfSheets sheets_;
    std::vector<std::unique_ptr<SeriesSink>> exports_;
    std::optional<StoreSink> store_;
    int stale_removed_ = 0;
};

} // namespace varitask
