#include "fractions/dr_ur.h"

#include "core/canvas.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/number_text.h"
#include "core/refused.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"
#include "fractions/factor_text.h"
#include "fractions/layout.h"
#include "fractions/letters.h"
#include "fractions/markup.h"

namespace varitask {
namespace {

constexpr std::size_t factor_rows = 10;

/// The x at which the denominator vanishes, from its normal form: " 0" when the constant is 0,
/// " z" when there is no x term, otherwise -kof0 / kof1.
std::string forbidden_x(ProgramState &s, RandomStream &draws, const std::string &denominator_text) {
    kv_ur(s, draws, denominator_text + "=0", fixed_param_line);
    if (s.kof0 == 0)
        return " 0";
    if (s.kof1 == 0)
        return " z";
    return num_to_text(-s.kof0 / s.kof1);
}

/// Row k of factor_table for an element whose letters are replaced. An element after a "+"
/// goes to the other side of the equation, so its numerator is recorded with its sign turned.
void fill_row(ProgramState &s, RandomStream &draws, std::size_t k, const std::string &numerator,
              const std::string &denominator, const std::string &prev_sign) {
    std::array<std::string, 4> &row = s.factor_table[k];
    std::string numerator_text = plain_text(numerator, row[3], false);
    row[1] = prev_sign == "+" ? negated(numerator_text) : numerator_text;
    row[2] = plain_text(denominator == "{1}" ? "{12/1}" : denominator, row[3], true);
    row[0] = forbidden_x(s, draws, row[2]);
}

/// Reads, lays out and draws the expression; fills factor_table in document mode.
PictureSize draw_expression(ProgramState &s, Canvas &canvas, RandomStream &draws, const std::string &a,
                            const std::string &bz, bool document) {
    LetterRanges ranges = read_param_line(bz);
    for (std::size_t row = 1; row <= factor_rows; ++row)
        s.factor_table[row].fill("");

    std::string t = " " + a + " ";
    std::vector<ElementMarkup> elements = read_elements(t);
    if (document && elements.size() > factor_rows)
        throw Refused("it has " + std::to_string(elements.size()) +
                      " elements; a task formula holds at most 10");
    // Two text lines when there is a fraction: the numerators above, the denominators below.
    bool two_line = t.find("{zn}{12/") != std::string::npos;
    for (const ElementMarkup &element : elements)
        two_line = two_line || element.denominator != "{1}";

    FormulaLayout layout(canvas, two_line);
    std::string prev_sign;
    std::size_t k = 0; // rows filled (document mode only)
    int number = 0;
    for (const ElementMarkup &element : elements) {
        LayoutElement laid;
        laid.number = ++number;
        Marker marker = read_marker(element.marker, element.after_marker);
        laid.sign_mark = marker.sign_mark;
        laid.whole_root = marker.whole_root;
        if (marker.whole_root)
            s.factor_table[k + 1][3] = "4";

        std::string numerator = replace_letters(element.numerator, ranges, true, draws);
        std::string denominator = replace_letters(element.denominator, ranges, false, draws);
        std::string which = " of element " + std::to_string(laid.number);
        laid.numerator = read_segments(numerator, "the numerator" + which);
        laid.has_denominator = denominator != "{1}";
        if (laid.has_denominator)
            laid.denominator = read_segments(denominator, "the denominator" + which);

        if (document) {
            fill_row(s, draws, ++k, numerator, denominator, prev_sign);
            prev_sign = marker.sign_mark;
        }
        layout.add(laid);
    }
    return layout.finish();
}

} // namespace

FormulaPicture dr_ur_picture(ProgramState &s, Services &services, RandomStream &draws, const std::string &a,
                             const std::string &bz) {
    if (services.canvas == nullptr)
        throw Refused("the formula \"" + to_utf8(a) + "\" cannot be drawn: there is no picture surface");
    ProgramState work = s; // a refused call leaves the state as it was
    bool document = work.kl_pic == 1;
    PictureSize size;
    try {
        size = draw_expression(work, *services.canvas, draws, a, bz, document);
    } catch (const Refused &refused) {
        throw Refused("the formula \"" + to_utf8(a) + "\": " + refused.what());
    }

    FormulaPicture picture;
    picture.width_twips = size.width;
    picture.height_twips = size.height;
    if (document) {
        std::string name = "www" + num_to_text(work.n_pic) + ".bmp";
        picture.file = services.workdir / "ImageF" / fs_path(name);
        picture.tag = "<img src='ImageF/" + name + "'>";
    } else {
        picture.file = services.workdir / "www_2.bmp";
        picture.tag = "<img src='www_2.bmp'>";
    }
    services.canvas->save_part(picture.file, size.width, size.height);
    services.canvas->save(services.workdir / "www_1.bmp");
    s = std::move(work);
    return picture;
}

std::string dr_ur(ProgramState &s, Services &services, RandomStream &draws, const std::string &a,
                  const std::string &bz) {
    return dr_ur_picture(s, services, draws, a, bz).tag;
}

} // namespace varitask
