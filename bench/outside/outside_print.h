#pragma once
// The printed class: a series pressed by the command line with its pupils' PDF and answer sheets,
// where the sheets stand (from `sheets layout`), and a sheet's page drawn by poppler at any dpi.
// Nothing here knows how the grading reads a page.

#include <opencv2/core.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace outside {

/// A rectangle in PDF points from the page's top-left corner, y downward.
struct Pt {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

struct PrintedBox {
    int task = 0;
    std::string option; ///< "A", "1:B", "верно", ...
    Pt rect;
};

struct PrintedSheet {
    int variant = 0;
    int pdf_page = 0; ///< 1-based
    std::array<Pt, 4> corner_marks{};
    Pt qr;
    std::vector<PrintedBox> boxes;
    std::vector<std::pair<int, Pt>> pupil_boxes; ///< (tens 1 / units 2) * 10 + digit, its rect
    std::vector<std::pair<int, Pt>> write_in;
    std::map<int, std::vector<std::string>> key;
};

class PrintedClass {
public:
    /// Presses `variants` variants of the shipped quadratic-equations block with `cli` into `dir`
    /// (its PDF with sheets and its store) and reads where the sheets stand.
    PrintedClass(const std::filesystem::path &cli, const std::filesystem::path &data,
                 const std::filesystem::path &dir, int variants);
    ~PrintedClass();

    const std::filesystem::path &store() const { return store_; }
    const std::string &series() const { return series_; }
    const std::vector<PrintedSheet> &sheets() const { return sheets_; }
    double page_width_pt() const { return width_pt_; }
    double page_height_pt() const { return height_pt_; }

    /// The sheet of `variant` as printed on white paper, 8-bit BGR at `dpi` (kept per dpi).
    cv::Mat page(int variant, double dpi) const;

private:
    struct Pdf;
    std::filesystem::path store_, pdf_;
    std::string series_;
    std::vector<PrintedSheet> sheets_;
    double width_pt_ = 595.2756, height_pt_ = 841.8898;
    std::unique_ptr<Pdf> doc_;
    mutable std::map<std::pair<int, int>, cv::Mat> pages_;
};

} // namespace outside
