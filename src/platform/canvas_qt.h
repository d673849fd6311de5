#pragma once

#include "core/canvas.h"

#include <memory>

namespace varitask {

/// The picture surface on an off-screen Qt image: 705 x 89 pixels at 96 dots per inch,
/// Liberation Serif bold italic, the program's own font (the metrics of Times New Roman). Makes
/// the QGuiApplication it needs when none exists; refused when the font files are missing. Pictures are
/// written as 24-bit BMP files, under a temporary name first, so a failed write leaves the old file.
class QtCanvas final : public Canvas {
public:
    QtCanvas();
    ~QtCanvas() override;
    QtCanvas(const QtCanvas &) = delete;
    QtCanvas &operator=(const QtCanvas &) = delete;

    void clear() override;
    void set_font_size(double points) override;
    void set_underline(bool on) override;
    void point(double x, double y) override;
    void print(const std::string &text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void save(const std::filesystem::path &path) override;
    void save_part(const std::filesystem::path &path, double width, double height) override;
    std::string bmp_bytes(double width, double height) override;

    /// The family the font system actually uses for the formula font.
    std::string font_family() const;

private:
    std::string part_bytes(const std::filesystem::path &path, double width, double height);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace varitask
