#pragma once

#include "grading/grading.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

class QPainter;

namespace varitask {

/// Draws a graded sheet's marks over its page (the painter in PDF points of the sheet): every
/// ticked box circled green (right) or red (wrong, with the right boxes framed green), the boxes
/// of a task that waits for the teacher orange. `ticked`: the boxes the scan shows ticked, as
/// "task:option".
void draw_grade_marks(QPainter &painter, const SheetLayout &layout, const SheetGrade &grade,
                      const std::set<std::string> &ticked);

/// The boxes a stored page shows ticked, as draw_grade_marks takes them.
std::set<std::string> ticked_on_page(const SeriesStore::PageReading &page);

/// The annotated copies of graded sheets, to hand back: each page the scan set upright, every
/// ticked box circled green (right) or red (wrong, with the right boxes framed green), unclear
/// boxes orange, and the score at the top. Written whole at commit() under a temporary name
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
