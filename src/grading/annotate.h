#pragma once

#include "grading/grading.h"

#include <filesystem>
#include <memory>

namespace varitask {

/// The annotated copies of graded sheets, to hand back: each page the scan set upright, every
/// ticked box circled green (right) or red (wrong, with the right boxes framed green; a task of an
/// ordered key row by row), only the boxes the teacher has to decide orange (a sure tick beside
/// them grey), and the pupil's number (its unsure digits "?") with the score at the top. Written whole at commit() under a temporary name
/// renamed into place, or not at all.
class AnnotatedCopies {
public:
    explicit AnnotatedCopies(std::filesystem::path file);
    ~AnnotatedCopies();
    void add(const PageOutcome &graded);
    int pages() const { return pages_; }
    /// Refused, naming the file, when it cannot be written.
    void commit();

private:
    struct Pdf;
    std::filesystem::path file_;
    std::unique_ptr<Pdf> pdf_;
    int pages_ = 0;
};

} // namespace varitask
