#include "outputs/press_outputs.h"

#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "exports/background_export.h"
#include "exports/csv_key_export.h"
#include "exports/moodle_export.h"

#include <utility>

namespace varitask {
namespace {

/// The answers of the variants an earlier press wrote, taken again into kro_otv.html.
class EarlierAnswers final : public SeriesSink {
public:
    explicit EarlierAnswers(HtmlDocuments &html) : html_(html) {}
    void add(const Variant &v) override { html_.keep_answers(v); }
    void complete() override {}
    std::vector<std::filesystem::path> commit() override { return {}; }

private:
    HtmlDocuments &html_;
};

/// Every file the outputs write, with the name the teacher knows it by; refused, naming both, when
/// one is the project or a block the press reads, or two are one file. Before anything is written.
std::vector<std::pair<std::string, std::filesystem::path>> outputs_named(const OutputsAsked &asked,
                                                                         const PressRequest &request) {
    std::vector<std::pair<std::string, std::filesystem::path>> named; // output, file
    if (!asked.pdf.empty()) {
        named.emplace_back(asked.pdf_name, asked.pdf);
        named.emplace_back(asked.key_name, pdf_key_path(asked.pdf));
    }
    if (!asked.moodle.empty())
        named.emplace_back(asked.moodle_name, asked.moodle);
    if (!asked.key_csv.empty())
        named.emplace_back(asked.csv_name, asked.key_csv);
    if (!asked.series.empty())
        named.emplace_back(asked.series_name, asked.series);
    std::vector<NamedFile> inputs, outputs;
    if (!asked.project.empty())
        inputs.push_back({"the project", asked.project});
    for (const ProjectBlock &b : request.blocks)
        inputs.push_back({"the block", fs_path(b.path)});
    for (const auto &[output, file] : named)
        outputs.push_back({output, file});
    refuse_clashing_files(inputs, outputs);
    return named;
}

} // namespace

StorePlan continue_series(const OutputsAsked &asked, PressRequest &request, std::optional<int> start) {
    StorePlan plan;
    if (asked.series.empty())
        return plan;
    outputs_named(asked, request); // a store that is an input is not opened as one
    plan = plan_store(asked.series, request, start, request.seed);
    if (plan.exists) {
        request.first = plan.first;
        request.seed = plan.seed;
        request.picture_base = plan.pictures;
    }
    return plan;
}

PressOutputs::PressOutputs(const OutputsAsked &asked, const PressRequest &request, const StorePlan &plan)
    : asked_(asked), plan_(plan) {
    std::vector<std::pair<std::string, std::filesystem::path>> named = outputs_named(asked, request);

    // Temporary files of these outputs that a killed press left go first; one that a running
    // press holds means that press writes the same file now.
    for (const auto &[output, file] : named)
        stale_removed_ += remove_stale_temporaries_of(file, output);

    sheets_.on = asked.sheets && !asked.pdf.empty();
    if (sheets_.on)
        sheets_.series = series_id(request, request.seed.value_or(0));
    std::vector<std::unique_ptr<SeriesSink>> exports;
    if (!asked.pdf.empty())
        exports.push_back(pdf_export(asked.pdf, sheets_));
    if (!asked.moodle.empty())
        exports.push_back(moodle_export(asked.moodle, asked.moodle_category, asked.moodle_pictures));
    if (!asked.key_csv.empty())
        exports.push_back(csv_key_export(asked.key_csv));
    exports_ = in_background(std::move(exports));
    if (!asked.series.empty())
        store_.emplace(asked.series, request, request.seed.value_or(0), plan.exists, sheets_.on);
}

std::vector<SeriesSink *> PressOutputs::sinks() {
    std::vector<SeriesSink *> sinks;
    if (store_)
        sinks.push_back(&*store_);
    for (const auto &e : exports_)
        sinks.push_back(e.get());
    return sinks;
}

void PressOutputs::continue_files(PressHooks &hooks, HtmlDocuments &html, bool answers_apart) {
    if (!plan_.exists || asked_.series.empty() || (exports_.empty() && !answers_apart))
        return;
    kept_.emplace(SeriesStore::open(asked_.series));
    SeriesStore::Summary held = kept_->summary();
    if (held.variants == 0)
        return;
    if (!asked_.pdf.empty() && kept_->has_sheets() != sheets_.on)
        throw Refused("the series store " + asked_.series.string() + " holds variants " +
                      (sheets_.on ? "without" : "with") +
                      " answer sheets: its PDF is written again whole, so " +
                      (sheets_.on ? "the sheets are left out" : "the sheets are asked for") + " as before");
    hooks.earlier_from = held.first;
    for (const auto &e : exports_)
        hooks.earlier_sinks.push_back(e.get());
    if (answers_apart) {
        earlier_answers_ = std::make_unique<EarlierAnswers>(html);
        hooks.earlier_sinks.push_back(earlier_answers_.get());
    }
    hooks.earlier = [this](Variant &v) { kept_->match_stored(v); };
}

void PressOutputs::after_commit() {
    if (store_ && sheets_.on)
        store_->set_sheets(std::filesystem::absolute(asked_.pdf), *sheets_.pages);
}

} // namespace varitask
