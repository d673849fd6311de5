#include "platform/program_fonts.h"

#include "core/refused.h"
#include "platform/gui_app.h"
#include "platform/paths.h"

#include <QFontDatabase>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>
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

ProgramFonts load_fonts() {
    ensure_gui_application();
    std::vector<std::filesystem::path> folders = font_folders();
    ProgramFonts fonts;
    for (const FontFile &f : font_files) {
        std::filesystem::path file = font_file(f.name, folders);
        int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
        QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw Refused("the font file " + file.string() + " cannot be loaded: it is not a font");
        QString &family = fonts.*f.family;
        if (family.isEmpty())
            family = families.front();
        else if (family != families.front())
            throw Refused("the font file " + file.string() + " holds the family \"" +
                          families.front().toStdString() + "\", not \"" + family.toStdString() + "\"");
    }
    return fonts;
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
    static std::atomic<const ProgramFonts *> ready{nullptr};
    if (const ProgramFonts *fonts = ready.load(std::memory_order_acquire))
        return *fonts;
    static std::mutex mutex;
    static std::optional<ProgramFonts> loaded;
    std::lock_guard lock(mutex);
    if (!loaded) {
        loaded = load_fonts();
        ready.store(&*loaded, std::memory_order_release);
    }
    return *loaded;
}

QFont program_font(const QString &family) {
    QFont font(family);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

} // namespace varitask
