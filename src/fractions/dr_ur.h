#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"

#include <filesystem>
#include <string>

namespace varitask {

/// The fractional expression engine: draws the expression `a` (formula markup) with the letters
/// replaced by values drawn from the parameter line `bz`, writes the picture and returns its HTML
/// image tag (always ending in "'>"). In document mode (kl_pic = 1) the picture is
/// ImageF/www N.bmp of the working folder and factor_table receives one row per element; in
/// preview mode it is www_2.bmp. Refused for bad markup or a picture that cannot be written.
std::string dr_ur(ProgramState &s, Services &services, RandomStream &draws, const std::string &a,
                  const std::string &bz);

/// What one call of the engine made.
struct FormulaPicture {
    std::string tag;            ///< the HTML image tag, as dr_ur returns it
    std::filesystem::path file; ///< the picture written (the whole canvas goes to www_1.bmp beside)
    double width_twips = 0, height_twips = 0;
};

/// dr_ur with the picture it wrote.
FormulaPicture dr_ur_picture(ProgramState &s, Services &services, RandomStream &draws, const std::string &a,
                             const std::string &bz);

} // namespace varitask
