#pragma once

#include "core/refused.h"
#include "exports/csv_key_export.h"

#include <filesystem>
#include <memory>
#include <string>

namespace varitask::testing {

/// A key export whose add fails at one variant, as a full disk would.
class FailingExport final : public SeriesSink {
public:
    FailingExport(const std::filesystem::path &file, int fail_at)
        : inner_(csv_key_export(file)), file_(file), fail_at_(fail_at) {}
    void add(const Variant &v) override {
        // Thrown before the inner add, so the failing variant never reaches the wrapped export.
        if (static_cast<int>(v.nom_file) == fail_at_)
            throw Refused("the file " + file_.string() + " cannot be written: variant " + v.number_text);
        inner_->add(v);
    }
    void complete() override { inner_->complete(); }
    std::vector<std::filesystem::path> commit() override { return inner_->commit(); }

private:
    std::unique_ptr<SeriesSink> inner_;
    std::filesystem::path file_;
    int fail_at_;
};

} // namespace varitask::testing
