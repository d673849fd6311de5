#pragma once

#include <QFont>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace varitask {

/// The families every picture, PDF page and answer sheet is drawn in. They are loaded from
/// their files, never looked up by name among the machine's fonts, so that the same seed gives
/// the same pictures and PDF whatever fonts the machine has installed.
struct ProgramFonts {
    QString serif; ///< Liberation Serif: the body text and the formulas
    QString sans;  ///< Liberation Sans: the answer sheets and the marked scans
};

/// The folders searched for the font files, in order: fonts/ of the program folder (the copies
/// installed with the program), then Debian's fonts-liberation folder.
std::vector<std::filesystem::path> font_folders();

/// The first `name` found in `folders`; refused, naming the file and every folder, when there is none.
std::filesystem::path font_file(const std::string &name, const std::vector<std::filesystem::path> &folders);

/// The program's fonts, loaded on first use (any thread; a QGuiApplication is made when none
/// runs). Refused, naming the file, when a font file is missing or cannot be loaded.
const ProgramFonts &program_fonts();

/// The serif family with its bold italic face loaded, the one face the formula pictures draw in:
/// the other faces are loaded when something asks for them (program_fonts()). Refused as
/// program_fonts() is, naming the file.
const QString &formula_family();

/// A font of `family` with what the text rendering may otherwise take from the machine's font
/// configuration (hinting, sub-pixel rendering) fixed, so that pictures come out the same.
QFont program_font(const QString &family);

} // namespace varitask
