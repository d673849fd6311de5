/*
 * Keeps the state of a file chooser: which drives it offers, which folder it lists and what path
 * it hands back. open_chooser builds the form, drive and folder changes list it anew, a click or
 * typing sets its text, and chooser_action or chooser_close hides it. The result travels through
 * the window's Text4 and Text8: open_chooser writes the mode into Text8 and chooser_action reads
 * it back, so Text8 must not change in between.
 */
#include "window/chooser.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace varitask {
namespace fs = std::filesystem;
namespace {

/// A mount point as /proc/self/mounts writes it: blanks, tabs, newlines and backslashes as
/// three octal digits after a backslash.
std::string unescape_mount(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The digits are read as octal: "\040" gives 0*64 + 4*8 + 0 = 32, a blank. With fewer than
        // three characters left, the backslash is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

/// Folders of the system itself that a device may be mounted at; they are not drives.
const char *const system_folders[] = {"/boot", "/dev", "/etc", "/proc", "/run", "/sys", "/usr", "/var"};

bool starts_with(std::string_view text, std::string_view start) {
    // substr stops at the end of a shorter text, so such a text simply compares unequal.
    return text.substr(0, start.size()) == start;
}

/// A folder text as Text1 shows it, with one "/" at its end.
std::string with_separator(const fs::path &folder) {
    std::string text = path_text(folder);
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

bool readable(const fs::path &folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    // Opening the folder tests the right to read it, which is_directory alone does not show.
    fs::directory_iterator it(folder, ec);
    return !ec;
}

/// Dir1's and File1's entries of a folder: visible subfolders and the files matching the pattern,
/// each sorted by name.
void list_folder(ChooserForm &c) {
    std::error_code ec;
    fs::directory_iterator it(c.directory, ec);
    // Checked before the lists are cleared, so a folder refused here leaves them as they were.
    if (ec)
        throw Refused("the folder " + shown(c.directory) + " cannot be read: " + ec.message());
    c.directories.clear();
    c.files.clear();
    for (const fs::directory_entry &entry : it) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // With an error_code, an entry whose type cannot be read throws nothing here and lands in
        // neither list.
        std::error_code type_ec;
        if (entry.is_directory(type_ec))
            c.directories.push_back(name);
        else if (entry.is_regular_file(type_ec) && matches_pattern(name, c.pattern))
            c.files.push_back(name);
    }
    std::sort(c.directories.begin(), c.directories.end());
    std::sort(c.files.begin(), c.files.end());
}

/// The drive holding a folder: the longest drive path the folder lies in.
fs::path drive_of(const fs::path &folder, const std::vector<fs::path> &drives) {
    fs::path best;
    std::size_t best_length = 0;
    std::string text = folder.lexically_normal().generic_string();
    for (const fs::path &drive : drives) {
        std::string d = drive.lexically_normal().generic_string();
        if (!d.empty() && d.back() != '/')
            d += '/';
        // Both sides end in "/", so "/media/usb" does not claim "/media/usb2". For "/media/usb/a"
        // the drives "/" (1 character) and "/media/usb/" (11) both fit, and the longer wins.
        if ((starts_with(text + "/", d) || d == "/") && d.size() >= best_length) {
            best = drive;
            best_length = d.size();
        }
    }
    return best;
}

} // namespace

std::string drive_not_ready_message() {
    return "Диск не вставлен в CD-ROM";
}

// A leading "*" accepts names with the ending after it; without it the whole name must match. A
// "*" further on is compared as a plain character. Letter case is ignored: "A.ZPJ" fits "*.zpj".
bool matches_pattern(std::string_view file_name, std::string_view pattern) {
    if (pattern.empty() || pattern == "*" || pattern == "*.*")
        return true;
    std::string_view tail = starts_with(pattern, "*") ? pattern.substr(1) : pattern;
    // The size test also keeps the subtraction below from wrapping round.
    if (file_name.size() < tail.size() || (!starts_with(pattern, "*") && file_name.size() != tail.size()))
        return false;
    std::string_view end = file_name.substr(file_name.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

std::vector<fs::path> chooser_drives(std::string_view mounts, const fs::path &home) {
    std::vector<fs::path> drives{"/"};
    auto add = [&](const fs::path &p) {
        if (!p.empty() && std::find(drives.begin(), drives.end(), p) == drives.end())
            drives.push_back(p);
    };
    add(home);
    std::istringstream lines{std::string(mounts)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point))
            continue;
        // Decoded only after the split at blanks, since a plain blank inside the path would have
        // cut it in two.
        point = unescape_mount(point);
        bool volume = point == "/media" || point == "/mnt" || starts_with(point, "/media/") ||
                      starts_with(point, "/mnt/") || starts_with(point, "/run/media/");
        // A device under /dev mounted at a place of its own, not one of the system's folders.
        bool device_mount =
            starts_with(device, "/dev/") && point != "/" &&
            std::none_of(std::begin(system_folders), std::end(system_folders), [&](const char *folder) {
                // The added "/" keeps "/variety" from counting as part of "/var".
                return point == folder || starts_with(point, std::string(folder) + "/");
            });
        if (volume || device_mount)
            add(point);
    }
    return drives;
}

std::vector<fs::path> system_drives() {
    std::ifstream in("/proc/self/mounts");
    // If the file cannot be opened the text is empty, which leaves "/" and the home folder as the
    // candidates.
    std::string mounts((std::istreambuf_iterator<char>(in)), {});
    const char *home = std::getenv("HOME");
    std::vector<fs::path> drives = chooser_drives(mounts, home ? fs::path(home) : fs::path());
    // A file bind-mounted over another is no drive.
    std::erase_if(drives, [](const fs::path &p) {
        std::error_code ec;
        return !fs::is_directory(p, ec);
    });
    return drives;
}

ChooserForm open_chooser(WindowState &s, ChooserMode mode, const fs::path &start,
                         std::vector<fs::path> drives) {
    ChooserForm c;
    c.mode = mode;
    bool save = mode == ChooserMode::save_project;
    c.caption = save ? cp("Сохранить") : cp("Открыть");
    c.command1_caption = c.caption;
    c.command2_caption = "Close";
    c.pattern = mode == ChooserMode::open_block ? "*.zbk" : "*.zpj";
    c.file_list_enabled = !save;
    c.drives = std::move(drives);
    // Looked up in c.drives because `drives` has just been moved from.
    c.drive = drive_of(start, c.drives);
    c.directory = start;
    try {
        list_folder(c);
        c.Text1 = with_separator(start);
    } catch (const Refused &) {
        // A start folder that cannot be shown leaves the lists empty; the drives still work.
        c.directories.clear();
        c.files.clear();
    }
    // chooser_action compares this text with "1" to decide whether to build the name of a file to
    // save.
    s.Text8 = std::to_string(static_cast<int>(mode));
    c.shown = true;
    return c;
}

std::string chooser_drive_changed(ChooserForm &c, const fs::path &drive) {
    if (!readable(drive))
        return drive_not_ready_message();
    ChooserForm work = c;
    work.drive = drive;
    // This may throw; the work is done on a copy, so c then keeps its old drive, folder and lists
    // together.
    chooser_directory_changed(work, drive);
    c = std::move(work);
    return {};
}

void chooser_directory_changed(ChooserForm &c, const fs::path &directory) {
    ChooserForm work = c;
    // Resolves ".." in the text alone: "/home/u/.." becomes "/home/".
    work.directory = directory.lexically_normal();
    list_folder(work);
    work.Text1 = with_separator(work.directory);
    c = std::move(work);
}

void chooser_file_clicked(WindowState &s, ChooserForm &c, const std::string &file_name) {
    std::string path = with_separator(c.directory) + path_text(fs::path(file_name));
    c.Text1 = path;
    // Typing later changes only the form's Text1, so Text4 keeps the path clicked last.
    s.Text4 = path;
}

void chooser_text_edited(ChooserForm &c, std::string_view utf8) {
    c.Text1 = to_cp1251(utf8, "the file name");
}

void chooser_action(WindowState &s, ChooserForm &c) {
    if (s.Text8 == "1") {
        std::string name = c.Text1;
        // A bare name is saved in the folder the chooser shows, not wherever the program runs.
        if (!name.empty() && fs_path(name).is_relative())
            name = with_separator(c.directory) + name;
        // Text8 turns from the mode into the result: "test" in the folder "/home/u" gives
        // "/home/u/test.zpj". In the other modes Text8 stays as it is and a clicked path is found
        // in Text4.
        s.Text8 = name + ".zpj";
    }
    c.shown = false;
}

void chooser_close(WindowState &s, ChooserForm &c) {
    // Drops what a click had put there, so a closed chooser leaves no path behind.
    s.Text4.clear();
    s.Text8 = "0";
    c.shown = false;
}

} // namespace varitask
