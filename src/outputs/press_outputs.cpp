#include "outputs/press_outputs.h"

#include "core/pending_file.h"
#include "core/refused.h"
#include "exports/background_export.h"
#include "exports/csv_key_export.h"
#include "exports/moodle_export.h"

#include <utility>

namespace varitask {
namespace {

/// The file an output names, as the file system sees it, to tell two outputs of one file.
std::filesystem::path same_file_key(const std::filesystem::path &path) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : key;
}

} // namespace

StorePlan continue_series(const OutputsAsked &asked, PressRequest &request, std::optional<int> start) {
    StorePlan plan;
    if (asked.series.empty())
        return plan;
    plan = plan_store(asked.series, request, start, request.seed);
    if (plan.exists) {
        request.first = plan.first;
        request.seed = plan.seed;
        request.picture_base = plan.pictures;
    }
    return plan;
}

PressOutputs::PressOutputs(const OutputsAsked &asked, const PressRequest &request, const StorePlan &plan)
    : asked_(asked) {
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
    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t j = i + 1; j < named.size(); ++j)
            if (same_file_key(named[i].second) == same_file_key(named[j].second))
                throw Refused(named[i].first + " and " + named[j].first + " name the same file " +
                              named[j].second.string());

    // Temporary files of these outputs that a killed press left go first.
    for (const auto &[output, file] : named) {
        std::string name = file.filename().string();
        stale_removed_ += remove_stale_temporaries(file.parent_path().empty() ? "." : file.parent_path(),
                                                   [&](const std::string &target) { return target == name; });
    }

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

void PressOutputs::after_commit() {
    if (store_ && sheets_.on)
        store_->set_sheets(std::filesystem::absolute(asked_.pdf), *sheets_.pages);
}

} // namespace varitask
