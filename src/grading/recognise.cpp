// One page of a scan as a sheet: its corner marks, its turn and perspective, its QR code, and what
// each box shows.
#include "grading/recognise.h"

#include "core/refused.h"

#include <opencv2/imgproc.hpp>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace varitask {
namespace {

cv::Point2d centre(const RectPt &r) {
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

double distance(cv::Point2d a, cv::Point2d b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// A dark, filled, square blob about the size of a corner mark, in the small image.
struct Candidate {
    cv::Point2d at;
    double side = 0;
};

std::vector<Candidate> mark_candidates(const cv::Mat &small, double side) {
    // The paper's own light first (a lamp, a phone's shadow): the page over its background, the
    // background being what is left when everything darker and smaller than twice a mark is gone.
    const int reach = static_cast<int>(2 * side) | 1;
    cv::Mat background, level, dark;
    cv::dilate(small, background, cv::getStructuringElement(cv::MORPH_RECT, {reach, reach}));
    cv::blur(background, background, {reach, reach});
    cv::divide(small, background, level, 255.0);
    cv::threshold(level, dark, 128, 255, cv::THRESH_BINARY_INV);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(dark, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<Candidate> found;
    const double expected = side * side;
    for (const auto &c : contours) {
        double area = cv::contourArea(c);
        if (area < 0.55 * expected || area > 1.8 * expected)
            continue;
        cv::RotatedRect r = cv::minAreaRect(c);
        double w = r.size.width, h = r.size.height;
        if (w <= 0 || h <= 0 || std::max(w, h) / std::min(w, h) > 1.3 || area / (w * h) < 0.8)
            continue;
        cv::Moments m = cv::moments(c);
        if (m.m00 <= 0)
            continue;
        found.push_back({{m.m10 / m.m00, m.m01 / m.m00}, std::sqrt(area)});
    }
    return found;
}

/// A mark found again in the full image: its centre, the grey of its black, whether its centre
/// is white.
struct Mark {
    cv::Point2d at;
    double black = 0, paper = 255;
    bool hole = false;
};

Mark refine(const cv::Mat &grey, cv::Point2d at, double side, double hole_side) {
    const double reach = 0.9 * side;
    cv::Rect area(static_cast<int>(at.x - reach), static_cast<int>(at.y - reach), static_cast<int>(2 * reach),
                  static_cast<int>(2 * reach));
    area &= cv::Rect(0, 0, grey.cols, grey.rows);
    Mark mark{at};
    if (area.width < 4 || area.height < 4)
        return mark;
    cv::Mat roi = grey(area), dark;
    double level = cv::threshold(roi, dark, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(dark.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    auto largest = std::max_element(contours.begin(), contours.end(), [](const auto &a, const auto &b) {
        return cv::contourArea(a) < cv::contourArea(b);
    });
    if (largest != contours.end()) {
        cv::Moments m = cv::moments(*largest);
        if (m.m00 > 0)
            mark.at = {area.x + m.m10 / m.m00, area.y + m.m01 / m.m00};
    }
    mark.black = cv::mean(roi, dark)[0];
    cv::Mat light;
    cv::bitwise_not(dark, light);
    mark.paper = cv::countNonZero(light) > 0 ? cv::mean(roi, light)[0] : 255;
    // The centre, a fifth of the hole's side around the mark's middle.
    const double probe = std::max(1.0, 0.2 * hole_side);
    cv::Rect middle(static_cast<int>(mark.at.x - probe), static_cast<int>(mark.at.y - probe),
                    static_cast<int>(2 * probe) + 1, static_cast<int>(2 * probe) + 1);
    middle &= cv::Rect(0, 0, grey.cols, grey.rows);
    if (middle.area() > 0)
        mark.hole = cv::mean(grey(middle))[0] > std::max(level, (mark.black + mark.paper) / 2);
    return mark;
}

std::string read_code(const cv::Mat &grey, const cv::Matx33d &h, const RectPt &qr) {
    std::vector<cv::Point2d> corners{{qr.x0, qr.y0}, {qr.x1, qr.y0}, {qr.x1, qr.y1}, {qr.x0, qr.y1}}, seen;
    cv::perspectiveTransform(corners, seen, cv::Mat(h));
    std::vector<cv::Point2f> seen_f(seen.begin(), seen.end());
    cv::Rect area = cv::boundingRect(seen_f);
    const int grow = area.width / 8;
    area = cv::Rect(area.x - grow, area.y - grow, area.width + 2 * grow, area.height + 2 * grow) &
           cv::Rect(0, 0, grey.cols, grey.rows);
    if (area.width < 16 || area.height < 16)
        return {};
    cv::Mat crop = grey(area).clone();
    ZXing::ImageView view(crop.data, crop.cols, crop.rows, ZXing::ImageFormat::Lum,
                          static_cast<int>(crop.step));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    ZXing::Result code = ZXing::ReadBarcode(view, hints);
    return code.isValid() ? code.text() : std::string();
}

} // namespace

std::optional<SheetCode> parse_sheet_payload(const std::string &payload) {
    if (payload.rfind("VT:", 0) != 0)
        return std::nullopt;
    std::size_t a = payload.find(':', 3);
    std::size_t b = a == std::string::npos ? a : payload.find(':', a + 1);
    if (b == std::string::npos)
        return std::nullopt;
    SheetCode code;
    code.series = payload.substr(3, a - 3);
    std::string variant = payload.substr(a + 1, b - a - 1), page = payload.substr(b + 1);
    auto whole = [](const std::string &t) {
        return !t.empty() && t.size() <= 6 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (code.series.empty() || !whole(variant) || !whole(page))
        return std::nullopt;
    code.variant = std::stoi(variant);
    code.page = std::stoi(page);
    return code;
}

SheetFrame locate_sheet(const cv::Mat &grey, double dpi, const SheetLayout &layout) {
    if (grey.empty() || grey.cols < 64 || grey.rows < 64)
        throw Refused("is too small an image for a sheet");
    const double px_per_pt =
        dpi > 0 ? dpi / 72 : std::max(grey.cols, grey.rows) / std::max(layout.width_pt, layout.height_pt);
    const double mark_pt = layout.corner_marks[0].width();

    // The marks are looked for at about one pixel a point: fast, and blind to the small print.
    const double shrink = std::min(1.0, 1.0 / px_per_pt);
    cv::Mat small;
    if (shrink < 1.0)
        cv::resize(grey, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
    else
        small = grey;
    std::vector<Candidate> candidates = mark_candidates(small, mark_pt * px_per_pt * shrink);
    if (candidates.size() < 4)
        throw Refused("shows no corner marks of an answer sheet");

    // The four outermost: nearest the image's corners, clockwise from its top-left.
    std::array<std::size_t, 4> pick{};
    auto best = [&](auto score) {
        std::size_t at = 0;
        for (std::size_t i = 1; i < candidates.size(); ++i)
            if (score(candidates[i].at) > score(candidates[at].at))
                at = i;
        return at;
    };
    pick[0] = best([](cv::Point2d p) { return -(p.x + p.y); });
    pick[1] = best([](cv::Point2d p) { return p.x - p.y; });
    pick[2] = best([](cv::Point2d p) { return p.x + p.y; });
    pick[3] = best([](cv::Point2d p) { return p.y - p.x; });
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            if (pick[i] == pick[j])
                throw Refused("shows no four corner marks of an answer sheet");

    std::array<Mark, 4> marks;
    int holes = 0;
    std::size_t top_left = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        marks[i] = refine(grey, candidates[pick[i]].at / shrink, mark_pt * px_per_pt,
                          layout.corner_hole_pt * px_per_pt);
        if (marks[i].hole) {
            ++holes;
            top_left = i;
        }
    }
    if (holes != 1)
        throw Refused(holes == 0 ? "shows no top-left corner mark (the one with a white centre)"
                                 : "shows more than one corner mark with a white centre");

    // Clockwise from the page's top-left, as the layout has them: TL, TR, BR, BL.
    const std::array<cv::Point2d, 4> page_points{centre(layout.corner_marks[0]), centre(layout.corner_marks[1]),
                                                 centre(layout.corner_marks[3]), centre(layout.corner_marks[2])};
    std::array<cv::Point2d, 4> image_points;
    for (std::size_t i = 0; i < 4; ++i)
        image_points[i] = marks[(top_left + i) % 4].at;

    // The marks must stand as the sheet's do: opposite sides alike, the sides in the page's ratio.
    const double across = distance(page_points[0], page_points[1]), down = distance(page_points[1], page_points[2]);
    const double top = distance(image_points[0], image_points[1]), bottom = distance(image_points[3], image_points[2]);
    const double right = distance(image_points[1], image_points[2]), left = distance(image_points[0], image_points[3]);
    const double ratio = (top + bottom) / (left + right);
    if (std::abs(top / bottom - 1) > 0.15 || std::abs(left / right - 1) > 0.15 ||
        std::abs(ratio / (across / down) - 1) > 0.15)
        throw Refused("shows dark squares that are not the corner marks of an answer sheet");

    SheetFrame frame;
    std::vector<cv::Point2f> from, to;
    for (std::size_t i = 0; i < 4; ++i) {
        from.emplace_back(static_cast<float>(page_points[i].x), static_cast<float>(page_points[i].y));
        to.emplace_back(static_cast<float>(image_points[i].x), static_cast<float>(image_points[i].y));
    }
    cv::Mat h = cv::getPerspectiveTransform(from, to);
    frame.page_to_image = cv::Matx33d(h);
    frame.rotation = static_cast<int>(top_left) * 90;
    std::array<double, 4> blacks{marks[0].black, marks[1].black, marks[2].black, marks[3].black};
    std::sort(blacks.begin(), blacks.end());
    frame.black = (blacks[1] + blacks[2]) / 2;
    frame.payload = read_code(grey, frame.page_to_image, layout.qr);
    if (frame.payload.empty())
        throw Refused("has a QR code that cannot be read");
    return frame;
}

BoxMeasure measure_box(const cv::Mat &grey, const SheetFrame &frame, const RectPt &box, bool has_letter) {
    // The box and a margin around it, at two pixels a point, straight from the scan.
    constexpr double k = 2, margin = 3;
    const int w = static_cast<int>(std::ceil((box.width() + 2 * margin) * k));
    const int h = static_cast<int>(std::ceil((box.height() + 2 * margin) * k));
    const cv::Matx33d to_page(1 / k, 0, box.x0 - margin, 0, 1 / k, box.y0 - margin, 0, 0, 1);
    cv::Mat patch;
    cv::warpPerspective(grey, patch, cv::Mat(frame.page_to_image * to_page), cv::Size(w, h),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);

    auto px = [&](double pt) { return static_cast<int>(std::lround(pt * k)); };
    // Paper: the light part of the ring outside the outline (a mark may spill into it).
    const cv::Rect outer(px(margin - 1.5), px(margin - 1.5), px(box.width() + 3), px(box.height() + 3));
    std::vector<std::uint8_t> ring;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!outer.contains({x, y}))
                ring.push_back(patch.at<std::uint8_t>(y, x));
    double paper = 255;
    if (!ring.empty()) {
        auto at = ring.begin() + static_cast<std::ptrdiff_t>(ring.size() * 9 / 10);
        std::nth_element(ring.begin(), at, ring.end());
        paper = *at;
    }
    const double range = std::max(40.0, paper - frame.black);

    // Inside the outline, clear of it; the printed letter stands in the middle.
    constexpr double inset = 1.8;
    const cv::Rect inner(px(margin + inset), px(margin + inset), px(box.width() - 2 * inset),
                         px(box.height() - 2 * inset));
    const double cx = margin + box.width() / 2, cy = margin + box.height() / 2;
    const cv::Rect letter(px(cx - 3.5), px(cy - 4), px(7), px(8));
    cv::Mat dark(inner.size(), CV_8UC1, cv::Scalar(0));
    double sum = 0;
    int light = 0, dark_count = 0, counted = 0;
    for (int y = 0; y < inner.height; ++y)
        for (int x = 0; x < inner.width; ++x) {
            int py = inner.y + y, pxx = inner.x + x;
            if (py >= h || pxx >= w)
                continue;
            double n = std::clamp((paper - patch.at<std::uint8_t>(py, pxx)) / range, 0.0, 1.0);
            bool in_letter = has_letter && letter.contains({pxx, py});
            ++counted;
            if (n > 0.5) {
                dark.at<std::uint8_t>(y, x) = 255;
                ++dark_count;
            }
            // The grey letter itself is no mark: inside it only dark strokes count.
            if (in_letter && n <= 0.5) {
                --counted;
                continue;
            }
            sum += n;
            if (n > 0.2)
                ++light;
        }
    BoxMeasure m;
    if (counted == 0)
        return m;
    cv::Mat core;
    cv::erode(dark, core, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
    m.darkness = sum / counted;
    const int inner_count = inner.area();
    m.dark = static_cast<double>(dark_count) / inner_count;
    m.light = static_cast<double>(light) / counted;
    m.solid = static_cast<double>(cv::countNonZero(core)) / inner_count;
    return m;
}

const char *state_name(BoxState state) {
    switch (state) {
    case BoxState::ticked:
        return "ticked";
    case BoxState::blank:
        return "blank";
    case BoxState::flagged:
        return "flagged";
    }
    return "flagged";
}

std::vector<BoxState> decide_boxes(const std::vector<BoxMeasure> &boxes, const std::vector<int> &rows) {
    std::vector<BoxState> states(boxes.size(), BoxState::flagged);
    if (boxes.empty())
        return states;
    auto median = [](std::vector<double> v) {
        auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    };
    std::vector<double> darkness, light;
    for (const BoxMeasure &b : boxes) {
        darkness.push_back(b.darkness);
        light.push_back(b.light);
    }
    // Most boxes of a sheet are blank: their level is the sheet's paper and letter.
    const double base = median(darkness), base_light = median(light);
    std::vector<double> spread;
    for (double d : darkness)
        spread.push_back(std::abs(d - base));
    const double mad = median(spread);
    const double blank_top = base + std::max(0.06, 4 * mad);

    std::vector<double> marked;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxMeasure &b = boxes[i];
        if (b.dark >= 0.40 && b.solid >= 0.06 && b.darkness >= 0.35) {
            states[i] = BoxState::ticked;
            marked.push_back(b.darkness);
        } else if (b.darkness <= blank_top && b.light <= base_light + 0.15 && b.dark <= 0.05) {
            states[i] = BoxState::blank;
        }
    }
    // What an eraser leaves beside a clear tick in its row is the answer given up: blank. Alone
    // in its row it stays unclear.
    std::set<int> rows_ticked;
    for (std::size_t i = 0; i < boxes.size() && i < rows.size(); ++i)
        if (states[i] == BoxState::ticked && rows[i] >= 0)
            rows_ticked.insert(rows[i]);
    for (std::size_t i = 0; i < boxes.size() && i < rows.size(); ++i)
        if (states[i] == BoxState::flagged && rows_ticked.count(rows[i]) && boxes[i].dark <= 0.03 &&
            boxes[i].solid == 0 && boxes[i].darkness <= base + 0.2)
            states[i] = BoxState::blank;
    // Against the sheet's own firm marks, a much fainter fill is not sure.
    if (marked.size() >= 3) {
        const double firm = median(marked);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (states[i] == BoxState::ticked && boxes[i].darkness < 0.45 * firm)
                states[i] = BoxState::flagged;
    }
    return states;
}

} // namespace varitask
