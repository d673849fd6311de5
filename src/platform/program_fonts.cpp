#include "platform/program_fonts.h"

#include "core/refused.h"
#include "platform/gui_app.h"
#include "platform/paths.h"

#include <QFontDatabase>
#include <QStringList>

#include <atomic>
#include <iterator>
#include <mutex>
#include <system_error>

namespace varitask {
namespace {

/// Debian's package fonts-liberation puts its files here.
constexpr const char *system_font_folder = "/usr/share/fonts/truetype/liberation";

struct FontFile {
    const char *name;
    QString ProgramFonts::*family;
};

/// Every face the documents draw in: the serif in all four, the sans upright.
constexpr FontFile font_files[] = {
    {"LiberationSerif-Regular.ttf", &ProgramFonts::serif},
    {"LiberationSerif-Bold.ttf", &ProgramFonts::serif},
    {"LiberationSerif-Italic.ttf", &ProgramFonts::serif},
    {"LiberationSerif-BoldItalic.ttf", &ProgramFonts::serif},
    {"LiberationSans-Regular.ttf", &ProgramFonts::sans},
    {"LiberationSans-Bold.ttf", &ProgramFonts::sans},
};

/// The formula pictures draw in this one face alone.
constexpr std::size_t formula_face = 3;

/// The faces loaded so far, and their families.
struct LoadedFonts {
    std::mutex mutex;
    ProgramFonts fonts;
    bool loaded[std::size(font_files)] = {};
    std::atomic<bool> all{false};     // every face is loaded
    std::atomic<bool> formula{false}; // the formula face is loaded
};

LoadedFonts &loaded_fonts() {
    static LoadedFonts fonts;
    return fonts;
}

/// Loads face `i` (the caller holds the mutex); refused, naming the file, as program_fonts().
void load_face(LoadedFonts &l, std::size_t i) {
    if (l.loaded[i])
        return;
    ensure_gui_application();
    const FontFile &f = font_files[i];
    std::filesystem::path file = font_file(f.name, font_folders());
    int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
    QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw Refused("the font file " + file.string() + " cannot be loaded: it is not a font");
    QString &family = l.fonts.*f.family;
    if (family.isEmpty())
        family = families.front();
    else if (family != families.front())
        throw Refused("the font file " + file.string() + " holds the family \"" +
                      families.front().toStdString() + "\", not \"" + family.toStdString() + "\"");
    l.loaded[i] = true;
}

} // namespace

std::vector<std::filesystem::path> font_folders() {
    return {program_folder() / "fonts", system_font_folder};
}

std::filesystem::path font_file(const std::string &name, const std::vector<std::filesystem::path> &folders) {
    std::string searched;
    for (const std::filesystem::path &folder : folders) {
        std::error_code ec;
        std::filesystem::path file = folder / name;
        if (std::filesystem::is_regular_file(file, ec))
            return file;
        searched += (searched.empty() ? "" : ", ") + folder.string();
    }
    throw Refused("the font file " + name + " is missing (looked in " + searched +
                  "): reinstall the program, or install the package fonts-liberation");
}

const ProgramFonts &program_fonts() {
    // A failed load is refused again on every call, not remembered as empty families.
    LoadedFonts &l = loaded_fonts();
    if (l.all.load(std::memory_order_acquire))
        return l.fonts;
    std::lock_guard lock(l.mutex);
    for (std::size_t i = 0; i < std::size(font_files); ++i)
        load_face(l, i);
    l.all.store(true, std::memory_order_release);
    return l.fonts;
}

const QString &formula_family() {
    LoadedFonts &l = loaded_fonts();
    if (l.formula.load(std::memory_order_acquire) || l.all.load(std::memory_order_acquire))
        return l.fonts.serif;
    std::lock_guard lock(l.mutex);
    load_face(l, formula_face);
    l.formula.store(true, std::memory_order_release);
    return l.fonts.serif;
}

QFont program_font(const QString &family) {
    QFont font(family);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

} // namespace varitask
