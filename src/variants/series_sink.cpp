#include "variants/series_sink.h"

namespace varitask {

SeriesSink::~SeriesSink() = default;

std::vector<std::filesystem::path> SeriesSink::finish() {
    complete();
    return commit();
}

std::vector<std::filesystem::path> finish_all(const std::vector<std::unique_ptr<SeriesSink>> &sinks) {
    for (const auto &e : sinks)
        e->begin_complete();
    for (const auto &e : sinks)
        e->complete();
    std::vector<std::filesystem::path> written;
    for (const auto &e : sinks)
        for (auto &file : e->commit())
            written.push_back(std::move(file));
    return written;
}

} // namespace varitask
