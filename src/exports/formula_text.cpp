#include "exports/plain_text.h"

#include "fractions/formula_reading.h"

namespace varitask {

std::string formula_text(const PictureFile &picture) {
    return formula_plain(picture.drawing.formula);
}

std::string formula_tex(const PictureFile &picture) {
    return formula_tex(picture.drawing.formula);
}

} // namespace varitask
