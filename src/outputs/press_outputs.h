#pragma once

// The outputs of a press beside its HTML documents, set up alike for the command line and the
// window: what the teacher asked for in, the sinks and the steps after the commit out.

#include "exports/pdf_export.h"
#include "store/series_store.h"
#include "tasks/press_request.h"
#include "variants/html_documents.h"
#include "variants/press.h"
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
    /// The project file the press reads, if any (its blocks come with the request): no output may
    /// be it.
    std::filesystem::path project;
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
    /// Refused, naming the file, when an output is the project or one of the request's blocks, two
    /// outputs name the same file (by device and inode, or the canonical path of a file not there
    /// yet), an output is being written by another running press, or one cannot be created.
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

    /// A press that continues a store keeps what the earlier presses wrote: the files of the whole
    /// series (the exports, and kro_otv.html through `html` when the answers go apart) get the
    /// store's earlier variants again, built anew from the series seed and held against the store
    /// (refused, before anything is written, when one is not the stored one: a block changed).
    /// Sets the hooks' earlier variants; nothing when there is no store to continue or no such file.
    /// Refused when the PDF is written again without the sheets its earlier variants have, or the
    /// other way round.
    void continue_files(PressHooks &hooks, HtmlDocuments &html, bool answers_apart);

    /// After a press whose sinks are committed: the store records where the sheets are in the PDF.
    void after_commit();
    /// Drops the exports unfinished (their temporary files go); the store is left to its own.
    void drop_exports() { exports_.clear(); }

private:
    OutputsAsked asked_;
    StorePlan plan_;
    std::optional<SeriesStore> kept_;             // the continued store, read for its earlier variants
    std::unique_ptr<SeriesSink> earlier_answers_; // kro_otv.html's earlier answers
    PdfSheets sheets_;
    std::vector<std::unique_ptr<SeriesSink>> exports_;
    std::optional<StoreSink> store_;
    int stale_removed_ = 0;
};

} // namespace varitask
