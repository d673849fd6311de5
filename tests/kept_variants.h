#pragma once

// A sink that keeps every variant a press hands it, for tests to look at what was built.
#include "variants/series_sink.h"

#include <filesystem>
#include <vector>

namespace varitask::testing {

class Keep final : public SeriesSink {
public:
    void add(const Variant &v) override { variants.push_back(v); }
    void complete() override {}
    std::vector<std::filesystem::path> commit() override { return {}; }
    std::vector<Variant> variants;
};

} // namespace varitask::testing
