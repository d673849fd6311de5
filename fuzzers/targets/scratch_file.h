#pragma once

// A file of this process in the temporary folder, written anew for every input: the targets whose
// entry point opens a file by its path (a block, a project) write the input there first.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace varitask::fuzz {

/// The scratch file with this extension ("zbk", "zpj"); the same path for the whole run.
inline std::filesystem::path scratch_file(std::string_view extension) {
    return std::filesystem::temp_directory_path() /
           ("varitask-fuzz-" + std::to_string(getpid()) + "." + std::string(extension));
}

/// Writes `bytes` to the scratch file and returns its path. A plain write: the file is read back
/// at once by this process, and a flush to disk per input would bound the executions.
inline std::filesystem::path write_scratch(std::string_view extension, const std::string &bytes) {
    std::filesystem::path path = scratch_file(extension);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "the scratch file %s cannot be written\n", path.c_str());
        std::abort();
    }
    return path;
}

} // namespace varitask::fuzz
