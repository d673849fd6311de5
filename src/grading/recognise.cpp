// One page of a scan as a sheet: its corner marks, its turn and perspective, its QR code, and what
// each box shows.
#include "grading/recognise.h"

#include "core/refused.h"

#include <opencv2/imgproc.hpp>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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

/// Whether the dark pixels of a box are two straight strokes that cross: each long, tilted (a
/// stroke along the box's sides may be its own outline), at a wide angle to the other, crossing
/// near the middle of both, and together nearly all that is dark. A fill, a scribble, a tick mark
/// or a single stroke is none.
bool is_cross(const cv::Mat &dark) {
    std::vector<cv::Point2d> points;
    const cv::Point2d middle((dark.cols - 1) / 2.0, (dark.rows - 1) / 2.0);
    for (int y = 0; y < dark.rows; ++y)
        for (int x = 0; x < dark.cols; ++x)
            if (dark.at<std::uint8_t>(y, x) != 0)
                points.push_back(cv::Point2d(x, y) - middle);
    const double side = std::min(dark.cols, dark.rows);
    if (side < 8 || points.size() < static_cast<std::size_t>(0.08 * dark.cols * dark.rows))
        return false;
    // A stroke: a band of 2.5 pixels about a line, covered along at least 55 % of the side with
    // no gap wider than a sixth of it.
    constexpr double half_band = 2.5;
    struct Stroke {
        int angle = 0; ///< degrees, 0 .. 175
        double offset = 0, from = 0, to = 0, covered = 0;
    };
    auto stroke_at = [&](int angle, double offset) {
        const double a = angle * CV_PI / 180;
        const cv::Point2d along(std::cos(a), std::sin(a)), across(-std::sin(a), std::cos(a));
        std::vector<int> bins(static_cast<std::size_t>(2 * side + 2), 0);
        for (const cv::Point2d &p : points)
            if (std::abs(p.dot(across) - offset) <= half_band)
                bins[static_cast<std::size_t>(std::lround(p.dot(along) + side))] = 1;
        Stroke best{angle, offset};
        // The longest run of covered bins with gaps of at most a sixth of the side.
        const int gap = static_cast<int>(side / 6);
        int start = -1, last = -1, count = 0;
        for (int i = 0; i < static_cast<int>(bins.size()); ++i) {
            if (bins[static_cast<std::size_t>(i)] == 0)
                continue;
            if (start < 0 || i - last > gap) {
                start = i;
                count = 0;
            }
            last = i;
            ++count;
            if (count > best.covered) {
                best.covered = count;
                best.from = start - side;
                best.to = i - side;
            }
        }
        return best;
    };
    std::vector<Stroke> strokes;
    for (int angle = 0; angle < 180; angle += 5) {
        Stroke best;
        for (double offset = -side / 2; offset <= side / 2; offset += 1) {
            Stroke s = stroke_at(angle, offset);
            if (s.covered > best.covered)
                best = s;
        }
        strokes.push_back(best);
    }
    auto tilted = [](int angle) {
        const int from_axis = std::min(angle % 90, 90 - angle % 90);
        return from_axis >= 20;
    };
    const Stroke *first = nullptr;
    for (const Stroke &s : strokes)
        if (tilted(s.angle) && (first == nullptr || s.covered > first->covered))
            first = &s;
    if (first == nullptr || first->covered < 0.55 * side)
        return false;
    const Stroke *second = nullptr;
    for (const Stroke &s : strokes) {
        const int apart = std::abs(s.angle - first->angle);
        if (tilted(s.angle) && apart >= 50 && apart <= 130 && (second == nullptr || s.covered > second->covered))
            second = &s;
    }
    if (second == nullptr || second->covered < 0.55 * side)
        return false;
    // Where the two lines meet, in each stroke's own length: within its middle half.
    const double a1 = first->angle * CV_PI / 180, a2 = second->angle * CV_PI / 180;
    const cv::Point2d d1(std::cos(a1), std::sin(a1)), n1(-std::sin(a1), std::cos(a1));
    const cv::Point2d d2(std::cos(a2), std::sin(a2)), n2(-std::sin(a2), std::cos(a2));
    const double det = n1.x * n2.y - n1.y * n2.x;
    if (std::abs(det) < 1e-6)
        return false;
    const cv::Point2d meet((first->offset * n2.y - second->offset * n1.y) / det,
                           (n1.x * second->offset - n2.x * first->offset) / det);
    auto in_middle = [&](const Stroke &s, cv::Point2d along) {
        const double t = meet.dot(along), length = s.to - s.from;
        return t >= s.from + 0.25 * length && t <= s.to - 0.25 * length;
    };
    if (!in_middle(*first, d1) || !in_middle(*second, d2) || std::abs(meet.x) > side / 4 || std::abs(meet.y) > side / 4)
        return false;
    std::size_t explained = 0;
    for (const cv::Point2d &p : points)
        explained += std::abs(p.dot(n1) - first->offset) <= half_band + 1 ||
                     std::abs(p.dot(n2) - second->offset) <= half_band + 1;
    if (explained < 0.9 * static_cast<double>(points.size()))
        return false;
    // Drawn strokes hold together where they cross; specks of noise along two lines do not.
    cv::Mat labels, stats, centroids;
    const int parts = cv::connectedComponentsWithStats(dark, labels, stats, centroids, 8);
    int largest = 0;
    for (int i = 1; i < parts; ++i)
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    if (largest < 0.75 * static_cast<double>(points.size()))
        return false;
    // Strokes, not a filled area cut along two lines: beside each band, away from the other one,
    // the box is light.
    int shoulder = 0, dark_shoulder = 0;
    for (int y = 0; y < dark.rows; ++y)
        for (int x = 0; x < dark.cols; ++x) {
            const cv::Point2d p = cv::Point2d(x, y) - middle;
            const double e1 = std::abs(p.dot(n1) - first->offset), e2 = std::abs(p.dot(n2) - second->offset);
            const bool beside1 = e1 > half_band + 1 && e1 <= half_band + 4 && e2 > half_band + 1;
            const bool beside2 = e2 > half_band + 1 && e2 <= half_band + 4 && e1 > half_band + 1;
            if (beside1 || beside2) {
                ++shoulder;
                dark_shoulder += dark.at<std::uint8_t>(y, x) != 0;
            }
        }
    return shoulder > 0 && dark_shoulder <= 0.1 * shoulder;
}

} // namespace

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
    cv::Mat level(inner.size(), CV_32FC1, cv::Scalar(0));
    double sum = 0;
    int light = 0, dark_count = 0, counted = 0;
    for (int y = 0; y < inner.height; ++y)
        for (int x = 0; x < inner.width; ++x) {
            int py = inner.y + y, pxx = inner.x + x;
            if (py >= h || pxx >= w)
                continue;
            double n = std::clamp((paper - patch.at<std::uint8_t>(py, pxx)) / range, 0.0, 1.0);
            level.at<float>(y, x) = static_cast<float>(n);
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

    // Beside the strokes: the box's darkness away from its dark pixels (and their soft edges), the
    // letter left out. A stroke drawn on a clean box leaves it at paper; a fill under it does not.
    cv::Mat near;
    cv::dilate(dark, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    double beside_sum = 0;
    int beside_count = 0;
    for (int y = 0; y < inner.height; ++y)
        for (int x = 0; x < inner.width; ++x) {
            int py = inner.y + y, pxx = inner.x + x;
            if (py >= h || pxx >= w || near.at<std::uint8_t>(y, x) != 0 || (has_letter && letter.contains({pxx, py})))
                continue;
            beside_sum += std::clamp((paper - patch.at<std::uint8_t>(py, pxx)) / range, 0.0, 1.0);
            ++beside_count;
        }
    m.beside = beside_count > 0 ? beside_sum / beside_count : m.darkness;
    m.beside_share = static_cast<double>(beside_count) / inner_count;
    m.cross = m.solid < 0.08 && is_cross(dark);

    // A fill crossed out: over a box mostly filled, a cross clearly darker than the fill.
    if (m.dark >= 0.3) {
        std::vector<float> marked;
        for (auto it = level.begin<float>(); it != level.end<float>(); ++it)
            if (*it >= 0.3f)
                marked.push_back(*it);
        if (marked.size() >= 0.6 * inner_count) {
            auto mid = marked.begin() + static_cast<std::ptrdiff_t>(marked.size() / 2);
            std::nth_element(marked.begin(), mid, marked.end());
            const double fill = *mid;
            if (fill <= 0.8)
                m.crossed_out = is_cross(level >= fill + 0.15);
        }
    }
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

std::vector<BoxState> decide_boxes(const std::vector<BoxMeasure> &boxes, const std::vector<BoxRow> &rows) {
    std::vector<BoxState> states(boxes.size(), BoxState::flagged);
    if (boxes.empty())
        return states;
    auto median = [](std::vector<double> v) {
        auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    };
    std::vector<double> darkness, light, beside;
    for (const BoxMeasure &b : boxes) {
        darkness.push_back(b.darkness);
        light.push_back(b.light);
        beside.push_back(b.beside);
    }
    // Most boxes of a sheet are blank: their level is the sheet's paper and letter.
    const double base = median(darkness), base_light = median(light), base_beside = median(beside);
    std::vector<double> spread;
    for (double d : darkness)
        spread.push_back(std::abs(d - base));
    const double mad = median(spread);
    const double blank_top = base + std::max(0.06, 4 * mad);

    std::vector<double> marked;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxMeasure &b = boxes[i];
        if (b.dark >= 0.40 && b.solid >= 0.06 && b.darkness >= 0.35 && !b.crossed_out) {
            states[i] = BoxState::ticked;
            marked.push_back(b.darkness);
        } else if (b.darkness <= blank_top && b.light <= base_light + 0.15 && b.dark <= 0.05) {
            states[i] = BoxState::blank;
        }
    }
    // Against the sheet's own firm marks, a much fainter fill is not sure.
    const double firm = marked.size() >= 3 ? median(marked) : 0;
    if (marked.size() >= 3)
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (states[i] == BoxState::ticked && boxes[i].darkness < 0.45 * firm)
                states[i] = BoxState::flagged;

    // What an unclear box is, alone: a cross drawn on a clean box (a deliberate mark), a fill
    // crossed out (an answer taken back), an even light fill far above the blank level (a pencil
    // pressed lightly), a faint fill with no stroke in it (a light mark or what an eraser leaves),
    // or none of these.
    enum class Kind { other, cross, cancelled, light_tick, faint };
    const double light_gap = std::max(0.25, 8 * mad);
    auto kind_of = [&](const BoxMeasure &b) {
        if (b.crossed_out)
            return Kind::cancelled;
        if (b.cross && b.beside <= base_beside + 0.08)
            return Kind::cross;
        if (b.dark > 0.05 || b.solid > 0)
            return Kind::other;
        if (b.darkness >= base + light_gap && b.beside >= base_beside + light_gap && b.light >= 0.9 &&
            (firm == 0 || b.darkness >= 0.3 * firm))
            return Kind::light_tick;
        return Kind::faint;
    };

    // Each row by what it asks: with as many clear ticks as answers asked, a fill crossed out or a
    // much fainter fill beside them is an answer given up (blank); short of them, unclear boxes
    // that are each a sure mark (a cross, a light tick) and no more than the answers missing are
    // ticks. Anything else in the row stays unclear.
    std::map<int, std::vector<std::size_t>> by_row;
    for (std::size_t i = 0; i < boxes.size() && i < rows.size(); ++i)
        if (rows[i].row >= 0 && rows[i].asks > 0)
            by_row[rows[i].row].push_back(i);
    for (const auto &[row, members] : by_row) {
        const int asks = rows[members.front()].asks;
        int ticks = 0;
        double faintest_tick = 1;
        std::vector<std::size_t> unclear;
        for (std::size_t i : members) {
            if (states[i] == BoxState::ticked) {
                ++ticks;
                faintest_tick = std::min(faintest_tick, boxes[i].darkness);
            } else if (states[i] == BoxState::flagged) {
                unclear.push_back(i);
            }
        }
        if (unclear.empty())
            continue;
        if (ticks >= asks) {
            for (std::size_t i : unclear) {
                const Kind k = kind_of(boxes[i]);
                if (k == Kind::cancelled ||
                    ((k == Kind::faint || k == Kind::light_tick) && boxes[i].dark <= 0.03 &&
                     boxes[i].darkness <= 0.6 * faintest_tick))
                    states[i] = BoxState::blank;
            }
            continue;
        }
        const bool all_sure = std::all_of(unclear.begin(), unclear.end(), [&](std::size_t i) {
            Kind k = kind_of(boxes[i]);
            return k == Kind::cross || k == Kind::light_tick;
        });
        if (all_sure && ticks + static_cast<int>(unclear.size()) <= asks)
            for (std::size_t i : unclear)
                states[i] = BoxState::ticked;
    }
    return states;
}

} // namespace varitask
