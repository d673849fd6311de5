#pragma once

// The scan reader on a file's bytes: an image or a PDF, every page read and looked for a sheet's
// corner marks and code. Whatever the bytes, the reader refuses or reads; it never crashes or
// claims more memory than a page of the stated size.
#include "core/refused.h"
#include "grading/recognise.h"
#include "grading/scan_input.h"

#include <string>

// Fontconfig, which poppler asks for the fonts of a PDF, keeps its configuration for the life of the
// process: not a leak of the reader. (Defined here, once in the target's one translation unit.)
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace varitask::fuzz::scan_page_target {

/// An A4 sheet's frame as every sheet of a series has it.
inline const SheetLayout &frame() {
    static const SheetLayout s = [] {
        SheetLayout l;
        const double mm = 72.0 / 25.4, edge = 10 * mm, mark = 8 * mm;
        l.corner_marks = {RectPt{edge, edge, edge + mark, edge + mark},
                          RectPt{l.width_pt - edge - mark, edge, l.width_pt - edge, edge + mark},
                          RectPt{edge, l.height_pt - edge - mark, edge + mark, l.height_pt - edge},
                          RectPt{l.width_pt - edge - mark, l.height_pt - edge - mark, l.width_pt - edge,
                                 l.height_pt - edge}};
        l.corner_hole_pt = 3.2 * mm;
        l.qr = {l.width_pt - edge - mark - 29 * mm, edge, l.width_pt - edge - mark - 3 * mm, edge + 26 * mm};
        return l;
    }();
    return s;
}

inline void run(std::string_view input) {
    std::string bytes(input);
    try {
        read_scan_pages(bytes, [](ScanPage &page) {
            if (page.grey.empty())
                return;
            try {
                SheetFrame f = locate_sheet(page.grey, page.dpi, frame());
                measure_box(page.grey, f, frame().qr, true);
            } catch (const Refused &) {
            }
        });
    } catch (const Refused &) {
    }
}

} // namespace varitask::fuzz::scan_page_target
