#pragma once

#include "core/canvas.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varitask {

/// One step of a formula drawing, as the layout asked the canvas for it.
struct DrawOp {
    enum class Kind { font_size, underline, point, print, line };
    Kind kind = Kind::point;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; ///< point: (x1, y1); line: both ends; font_size: x1
    bool on = false;                       ///< underline
    std::string text;                      ///< print (windows-1251)
};

/// What stands on a canvas since its last clear, replayable on any canvas (a picture file, a PDF
/// page, a larger picture for the web), and the formula it shows as the layout set it.
struct Drawing {
    std::vector<DrawOp> ops;
    std::vector<FormulaElement> formula;
};

/// Replays a drawing on a cleared canvas, so the canvas shows exactly what was recorded.
void replay(const Drawing &drawing, Canvas &canvas);

class PendingFile;

/// A picture a press writes: where (relative to the working folder, "/" as separator), what, and
/// the part of the canvas kept (width and height 0: the whole canvas).
struct PictureFile {
    std::string name; ///< "ImageF/www 3.bmp", "www_1.bmp" (windows-1251)
    Drawing drawing;
    double width = 0, height = 0; ///< twips
    std::string bytes;            ///< the BMP file, when the press drew it ahead on a thread of its own
    /// The BMP file written ahead under a temporary name beside `name` (before the press numbered
    /// it), for the documents to put in place; none when it was not.
    std::shared_ptr<PendingFile> file;
};

/// A canvas that draws nothing: it records every step since its last clear, and a save keeps the
/// drawing under the file's name (a later save of the same name replaces it). A press draws its
/// attempts on it and writes only the pictures that are left at the end.
class RecordingCanvas final : public Canvas {
public:
    /// `workdir`: the folder the saved paths are taken relative to.
    explicit RecordingCanvas(std::filesystem::path workdir);

    void clear() override;
    void set_font_size(double points) override;
    void set_underline(bool on) override;
    void point(double x, double y) override;
    void print(const std::string &text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void lay(const FormulaElement &element) override;
    void save(const std::filesystem::path &path) override;
    void save_part(const std::filesystem::path &path, double width, double height) override;

    /// The pictures saved, in the order of their first save; each holds its last drawing.
    std::vector<PictureFile> pictures() const;
    /// The drawing of the picture saved last under `name`; nullptr when there is none.
    const PictureFile *find(const std::string &name) const;

private:
    void keep(const std::filesystem::path &path, double width, double height);

    std::filesystem::path workdir_;
    Drawing current_;
    double font_points_ = 12;
    bool underline_ = false;
    std::vector<PictureFile> saved_;
    std::map<std::string, std::size_t> index_;
};

} // namespace varitask
