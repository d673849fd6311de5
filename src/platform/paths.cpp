/*
 * Finds the two folders the program works with: one it writes to, created on demand, and one it
 * reads its data from, chosen among fixed candidates.
 */
#include "platform/paths.h"

#include "core/refused.h"

#include <cstdlib>
#include <system_error>

namespace varitask {

std::filesystem::path working_folder(const std::string &workdir_option) {
    std::filesystem::path folder;
    if (!workdir_option.empty()) {
        // A variable that is set but empty counts as unset, here and for HOME below.
        folder = workdir_option;
    } else if (const char *env = std::getenv("VARITASK_WORKDIR"); env && *env) {
        folder = env;
    } else {
        const char *home = std::getenv("HOME");
        folder = std::filesystem::path(home && *home ? home : ".") / "varitask-work";
    }
    std::error_code ec;
    // Creates the working folder and ImageF in one call; folders that already exist are no error.
    std::filesystem::create_directories(folder / "ImageF", ec);
    if (ec || !std::filesystem::is_directory(folder / "ImageF"))
        throw Refused("the working folder " + folder.string() + " cannot be created: " + ec.message());
    // Made absolute so that a later change of the current directory does not move it.
    return std::filesystem::absolute(folder);
}

std::filesystem::path program_folder() {
    std::error_code ec;
    std::filesystem::path installed = VARITASK_INSTALL_DATA_DIR;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a program at /usr/bin/varitask this gives /usr/share/varitask; the blocks folder
        // inside marks a real data folder.
        std::filesystem::path beside = exe.parent_path().parent_path() / "share" / "varitask";
        if (std::filesystem::is_directory(beside / "blocks", ec))
            return beside;
    }
    if (std::filesystem::is_directory(VARITASK_SOURCE_DATA_DIR, ec))
        return VARITASK_SOURCE_DATA_DIR;
    return installed;
}

} // namespace varitask
