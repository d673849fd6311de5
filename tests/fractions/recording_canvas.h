#pragma once

#include "core/canvas.h"
#include "core/refused.h"

#include <filesystem>
#include <string>
#include <vector>

namespace varitask::test {

/// A canvas that draws nothing and remembers what it was asked to draw.
class LayoutRecordingCanvas : public Canvas {
public:
    struct Text {
        double x, y;
        std::string text;
        double size;
        bool underline;
    };
    struct Line {
        double x1, y1, x2, y2;
    };
    struct Saved {
        std::filesystem::path path;
        double width, height; ///< 0 for the whole canvas
    };

    std::vector<Text> texts; ///< every print, at the position of the point before it
    std::vector<Line> lines;
    std::vector<Saved> saved;
    int clears = 0;
    bool refuse_saves = false;

    void clear() override {
        ++clears;
        texts.clear();
        lines.clear();
    }
    void set_font_size(double points) override { size_ = points; }
    void set_underline(bool on) override { underline_ = on; }
    void point(double x, double y) override {
        x_ = x;
        y_ = y;
    }
    void print(const std::string &text) override { texts.push_back({x_, y_, text, size_, underline_}); }
    void line(double x1, double y1, double x2, double y2) override { lines.push_back({x1, y1, x2, y2}); }
    void save(const std::filesystem::path &path) override { keep(path, 0, 0); }
    void save_part(const std::filesystem::path &path, double width, double height) override {
        keep(path, width, height);
    }

    /// The texts that show something (not empty, not only blanks).
    std::vector<Text> visible_texts() const {
        std::vector<Text> shown;
        for (const Text &t : texts)
            if (t.text.find_first_not_of(' ') != std::string::npos)
                shown.push_back(t);
        return shown;
    }

private:
    void keep(const std::filesystem::path &path, double width, double height) {
        if (refuse_saves)
            throw Refused("the file " + path.string() + " cannot be written");
        saved.push_back({path, width, height});
    }

    double size_ = 0, x_ = 0, y_ = 0;
    bool underline_ = false;
};

} // namespace varitask::test
