#pragma once

#include "variants/variant.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace varitask {

/// A writer of one form of a series (the HTML documents, the PDF, the Moodle bank, the CSV key),
/// fed the built variants one at a time in series order, so a long series never stands in memory.
/// Its files are written under temporary names beside their places and renamed there on commit;
/// a sink dropped unfinished (a refused press) removes them and leaves the old files as they were.
class SeriesSink {
public:
    virtual ~SeriesSink();

    /// Sets up, on the thread the sink writes on, what its first variant would otherwise wait
    /// for (the fonts it draws in); called before the first add(). Nothing by default.
    virtual void prepare() {}

    /// Writes one variant; refused, naming the file, when writing fails.
    virtual void add(const Variant &v) = 0;

    /// Completes the files under their temporary names; refused, naming the file, when writing
    /// fails. Nothing is renamed yet.
    virtual void complete() = 0;

    /// Sets the completing going without waiting for it, where the sink writes on a thread of
    /// its own, so that every sink of a press completes (and waits for its disk) at once;
    /// complete() then waits for it. Does nothing for a sink that writes in the caller's thread.
    virtual void begin_complete() {}

    /// False for a sink whose add() depends on nothing the sinks before it write (an export that
    /// writes on a thread of its own); the press then hands it a variant without waiting for the
    /// files of the sinks before to be in place. True by default: the series store holds only
    /// variants whose documents are written.
    virtual bool follows_files() const { return true; }

    /// The variants added last whose files are not in place yet, for a sink that puts them in
    /// place on a thread of its own (or never will, after a failure). None by default.
    virtual std::size_t behind() const { return 0; }

    /// Waits until the files of every variant added are in place; refused, naming the file, when
    /// one could not be written. Nothing by default.
    virtual void settle() {}

    /// Renames the completed files into place and returns them.
    virtual std::vector<std::filesystem::path> commit() = 0;

    /// complete() then commit().
    std::vector<std::filesystem::path> finish();
};

/// Completes every sink at once, then commits them all, so that a write failure of one leaves none
/// renamed. Returns every file written.
std::vector<std::filesystem::path> finish_all(const std::vector<std::unique_ptr<SeriesSink>> &sinks);

} // namespace varitask
