#pragma once

#include <filesystem>
#include <string>

namespace varitask {

/// The working folder, where variants and pictures are written: `workdir_option` when given,
/// else $VARITASK_WORKDIR, else ~/varitask-work. Created with its ImageF folder when missing;
/// refused when it cannot be created.
std::filesystem::path working_folder(const std::string &workdir_option = "");

/// The program folder: the installed data folder, or data/ of the source tree when the
/// program runs from its build folder. It holds spravka.htm, fon.JPG and the shipped blocks.
std::filesystem::path program_folder();

} // namespace varitask
