#pragma once

#include <filesystem>

namespace varitask {

class Canvas;

/// What the engines that write files need besides the program state: the picture surface and
/// the working folder (with its ImageF folder) where pictures and documents are written.
struct Services {
    Canvas *canvas = nullptr;
    std::filesystem::path workdir;
};

} // namespace varitask
