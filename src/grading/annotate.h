#pragma once

#include "grading/grading.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

class QPainter;

namespace varitask {

/// Draws a graded sheet's marks over its page (the painter in PDF points of the sheet), each box by
/// its look as the review shows it (box_looks.h): right circled green, wrong red with the right
/// boxes framed green, the boxes the teacher decides orange, a sure tick beside them grey; boxes
/// the teacher's correction decides are left as the scan shows them.
void draw_grade_marks(QPainter &painter, const SheetLayout &layout, const SheetGrade &grade,
                      const SeriesStore::PageReading &reading,
                      const std::map<std::string, std::string> &corrections);

/// The boxes a stored page shows ticked, as "task:option".
std::set<std::string> ticked_on_page(const SeriesStore::PageReading &page);

/// The annotated copies of graded sheets, to hand back: each page the scan set upright, every
/// ticked box circled green (right) or red (wrong, with the right boxes framed green; a task of an
/// ordered key row by row), only the boxes the teacher has to decide orange (a sure tick beside
/// them grey), and the pupil's number (its unsure digits "?") with the score at the top. Written whole at
/// commit() under a temporary name renamed into place, or not at all.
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
