#pragma once

#include "core/canvas.h"
#include "core/services.h"

#include <string>
#include <vector>

namespace varitask {

/// A picture surface that only remembers the texts printed on it and the files it was asked
/// to write, so the formula passes can be checked without pictures.
class TextRecordingCanvas final : public Canvas {
public:
    std::vector<std::string> printed;
    std::vector<std::filesystem::path> saved;

    void clear() override {}
    void set_font_size(double) override {}
    void set_underline(bool) override {}
    void point(double, double) override {}
    void print(const std::string &text) override { printed.push_back(text); }
    void line(double, double, double, double) override {}
    void save(const std::filesystem::path &path) override { saved.push_back(path); }
    void save_part(const std::filesystem::path &path, double, double) override { saved.push_back(path); }
};

/// Services drawing on a recording canvas, in a working folder that is never written.
struct RecordingServices {
    TextRecordingCanvas canvas;
    Services services{&canvas, "/nonexistent/varitask-work"};
};

} // namespace varitask
