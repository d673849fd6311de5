/*
 * Closes a sink in two steps; if complete() throws, nothing is renamed.
 */
#include "variants/series_sink.h"

namespace varitask {

SeriesSink::~SeriesSink() = default;

std::vector<std::filesystem::path> SeriesSink::finish() {
    complete();
    return commit();
}

} // namespace varitask
