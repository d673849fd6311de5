#include "core/drawing.h"

#include "core/files.h"

namespace varitask {

void replay(const Drawing &drawing, Canvas &canvas) {
    canvas.clear();
    for (const FormulaElement &element : drawing.formula)
        canvas.lay(element);
    for (const DrawOp &op : drawing.ops) {
        switch (op.kind) {
        case DrawOp::Kind::font_size:
            canvas.set_font_size(op.x1);
            break;
        case DrawOp::Kind::underline:
            canvas.set_underline(op.on);
            break;
        case DrawOp::Kind::point:
            canvas.point(op.x1, op.y1);
            break;
        case DrawOp::Kind::print:
            canvas.print(op.text);
            break;
        case DrawOp::Kind::line:
            canvas.line(op.x1, op.y1, op.x2, op.y2);
            break;
        }
    }
}

RecordingCanvas::RecordingCanvas(std::filesystem::path workdir) : workdir_(std::move(workdir)) {
    clear();
}

void RecordingCanvas::clear() {
    // The pens outlive a clear; the drawing starts with them so a replay begins from the same.
    current_.ops.clear();
    current_.formula.clear();
    current_.ops.push_back({DrawOp::Kind::font_size, font_points_, 0, 0, 0, false, {}});
    current_.ops.push_back({DrawOp::Kind::underline, 0, 0, 0, 0, underline_, {}});
}

void RecordingCanvas::set_font_size(double points) {
    // A size of zero or less is recorded but not remembered, so the next clear starts from the
    // last positive size.
    if (points > 0)
        font_points_ = points;
    current_.ops.push_back({DrawOp::Kind::font_size, points, 0, 0, 0, false, {}});
}

void RecordingCanvas::set_underline(bool on) {
    underline_ = on;
    current_.ops.push_back({DrawOp::Kind::underline, 0, 0, 0, 0, on, {}});
}

void RecordingCanvas::point(double x, double y) {
    current_.ops.push_back({DrawOp::Kind::point, x, y, 0, 0, false, {}});
}

void RecordingCanvas::print(const std::string &text) {
    current_.ops.push_back({DrawOp::Kind::print, 0, 0, 0, 0, false, text});
}

void RecordingCanvas::line(double x1, double y1, double x2, double y2) {
    current_.ops.push_back({DrawOp::Kind::line, x1, y1, x2, y2, false, {}});
}

void RecordingCanvas::lay(const FormulaElement &element) {
    current_.formula.push_back(element);
}

void RecordingCanvas::save(const std::filesystem::path &path) {
    keep(path, 0, 0);
}

void RecordingCanvas::save_part(const std::filesystem::path &path, double width, double height) {
    keep(path, width, height);
}

void RecordingCanvas::keep(const std::filesystem::path &path, double width, double height) {
    std::filesystem::path relative = path.lexically_relative(workdir_);
    if (relative.empty() || *relative.begin() == "..")
        relative = path;
    std::string name = path_text(relative.generic_string());
    PictureFile picture{name, current_, width, height, {}, {}};
    auto found = index_.find(name);
    if (found != index_.end()) {
        saved_[found->second] = std::move(picture);
        return;
    }
    index_.emplace(name, saved_.size());
    saved_.push_back(std::move(picture));
}

std::vector<PictureFile> RecordingCanvas::pictures() const {
    return saved_;
}

// The pointer leads into saved_, so a later save can make it invalid by growing the vector.
const PictureFile *RecordingCanvas::find(const std::string &name) const {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : &saved_[found->second];
}

} // namespace varitask
