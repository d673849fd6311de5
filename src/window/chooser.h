#pragma once

#include "window/window_state.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varitask {

/// The three menu commands that show the file chooser; the value is what Text8 receives.
enum class ChooserMode { open_block = 0, save_project = 1, open_project = 2 };

/// The controls' model of the file chooser `Form2`. It opens and writes nothing: it leaves a mode
/// and a path in Text8 and Text4 of the main window, which acts on them when it becomes active.
struct ChooserForm {
    ChooserMode mode = ChooserMode::open_block;
    std::string caption;          ///< window caption (windows-1251)
    std::string command1_caption; ///< the action button
    std::string command2_caption; ///< "Close"
    std::string pattern;          ///< "*.zbk" or "*.zpj"
    bool file_list_enabled = true;

    std::vector<std::filesystem::path> drives; ///< Drive1
    std::filesystem::path drive;               ///< the drive chosen in Drive1
    std::filesystem::path directory;           ///< Dir1's path
    std::vector<std::string> directories;      ///< Dir1's entries: the subfolders (UTF-8 names)
    std::vector<std::string> files;            ///< File1's entries matching the pattern (UTF-8)
    std::string Text1;                         ///< the path text (windows-1251), editable
    bool shown = false;
};

/// The message of a drive that cannot be read (UTF-8, as every message).
std::string drive_not_ready_message();

/// The drives of this system: the file system root, the home folder and the mounted volumes
/// listed in `mounts` (the text of /proc/self/mounts): those of a device under /dev and those
/// under /media, /mnt and /run/media. Each once, in that order.
std::vector<std::filesystem::path> chooser_drives(std::string_view mounts, const std::filesystem::path &home);

/// The drives of the running system (reads /proc/self/mounts and $HOME).
std::vector<std::filesystem::path> system_drives();

/// Shows the chooser in a mode: caption, button caption, pattern, file list and Text8 from the
/// mode; the directory list starts at `start` (the drive chosen is the one holding it).
ChooserForm open_chooser(WindowState &s, ChooserMode mode, const std::filesystem::path &start,
                         std::vector<std::filesystem::path> drives);

/// Drive1 changed: the directory list goes to the drive. A drive that cannot be read gives the
/// drive-not-ready message (returned) and leaves the lists as they were.
std::string chooser_drive_changed(ChooserForm &c, const std::filesystem::path &drive);

/// Dir1 changed: the file list follows it and Text1 = the folder and a "/". Refused, naming the
/// folder, when it cannot be read; the chooser then stays as it was.
void chooser_directory_changed(ChooserForm &c, const std::filesystem::path &directory);

/// A click in File1: Text1 and Text4 = the folder, "/" and the file name.
void chooser_file_clicked(WindowState &s, ChooserForm &c, const std::string &file_name);

/// Text1 edited by the teacher (UTF-8); refused for a character with no windows-1251 form.
void chooser_text_edited(ChooserForm &c, std::string_view utf8);

/// Command1: in save mode Text8 = Text1 + ".zpj" (a name without a folder is taken in the folder
/// shown). Then the chooser closes.
void chooser_action(WindowState &s, ChooserForm &c);

/// Command2 "Close", or the window closed by its frame: Text4 emptied, Text8 = "0".
void chooser_close(WindowState &s, ChooserForm &c);

/// Whether a file name matches a pattern of the form "*.ext" (the extension in any case).
bool matches_pattern(std::string_view file_name, std::string_view pattern);

} // namespace varitask
