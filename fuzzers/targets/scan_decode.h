#pragma once

// The scan decoders on a file's bytes: PNG and JPEG decoded here, the rest by Qt's readers and
// poppler, a PDF page that is one image as that image (its JPEG, or its samples); the pages of a file asked
// in any order, as the grading threads ask them. Whatever the bytes, every page decodes to a grey image of
// its stated size or comes with its error, or the file is refused; nothing crashes or claims more memory than
// a page of the stated size.
#include "core/refused.h"
#include "grading/scan_input.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

// Fontconfig, which poppler asks for the fonts of a PDF, keeps its configuration for the life of the
// process: not a leak of the reader. (Defined here, once in the target's one translation unit.)
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace varitask::fuzz::scan_decode_target {

inline void run(std::string_view input) {
    try {
        const ScanPages pages(std::make_shared<const std::string>(input));
        // The last page first, then the rest: a worker may be handed any page.
        for (int i = pages.count(); i-- > 0;) {
            ScanPage page = pages.page(i);
            if (page.error.empty() && (page.grey.empty() || page.grey.type() != CV_8UC1))
                std::abort();
            // A PDF page's resolution is what the reading scales by: never past any number.
            if (!std::isfinite(page.dpi) || page.dpi < 0)
                std::abort();
            if (page.last)
                break;
        }
    } catch (const Refused &) {
    }
}

} // namespace varitask::fuzz::scan_decode_target
