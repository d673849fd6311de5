#pragma once

// A grey page as poppler's pdftoppm -gray writes it (binary PGM), for tests that look at a page.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace varitask::testing {

struct Grey {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline Grey read_pgm(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int max = 0;
    Grey g;
    in >> magic >> g.width >> g.height >> max;
    in.get();
    g.pixels.resize(static_cast<std::size_t>(g.width * g.height));
    in.read(reinterpret_cast<char *>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
    return g;
}

} // namespace varitask::testing
