#pragma once
// A class's filled answer sheets sent down a route (clean, a flatbed scanner, printed and scanned,
// a PDF of scans, a phone photo on a dark or a light desk, a 1-bit fax, a feeder's multi-page
// TIFF), each file with the truth of every sheet in it.

#include "outside_hands.h"
#include "outside_print.h"

#include <string>
#include <vector>

namespace outside {

struct BoxTruth {
    int task = 0;
    std::string option;
    Mark mark = Mark::none;
    bool teacher = false; ///< the teacher's верно/неверно
};

struct SheetTruth {
    int variant = 0;
    int pupil = 0;
    std::string hand; ///< "pen", "pencil 120-150", "pencil 155-190"
    std::string how;  ///< what the route did to this page, in short ("dithered", "JPEG", ...)
    std::vector<BoxTruth> boxes;
};

/// Who fills the sheets: a realistic class (55 % pen, 45 % pencil of one pressure each, all
/// kinds of marks), or one hand with one kind of mark.
enum class ClassKind { realistic, pen, pencil_dark, pencil_light, ticks, crosses };

enum class Route { clean, flatbed, print_scan, pdf, phone_dark, phone_light, fax, tiff_pile };
const char *route_name(Route r);

struct ScanFile {
    std::string bytes;
    std::vector<SheetTruth> pages;
};

/// `sheets` sheets (variants in turn, pupils 1, 2, ...) filled by `kind` and sent down `route`.
std::vector<ScanFile> make_scans(const PrintedClass &printed, Route route, ClassKind kind, int sheets,
                                 unsigned seed);

} // namespace outside
