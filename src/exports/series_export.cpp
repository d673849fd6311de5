#include "exports/series_export.h"

namespace varitask {

std::vector<std::filesystem::path> finish_all(const std::vector<std::unique_ptr<SeriesExport>> &exports) {
    for (const auto &e : exports)
        e->begin_complete();
    for (const auto &e : exports)
        e->complete();
    std::vector<std::filesystem::path> written;
    for (const auto &e : exports)
        for (auto &file : e->commit())
            written.push_back(std::move(file));
    return written;
}

} // namespace varitask
