// One page of a scan as a sheet: its corner marks, its turn and perspective, its QR code, and what
// each box shows.
#include "grading/recognise.h"

#include "core/refused.h"

#include <opencv2/imgproc.hpp>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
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
    // Every outline, not only the outermost: a dark surround is a ring round the page that holds
    // the marks inside it.
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(dark, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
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

/// A QR code's text in one image, tried with each way of telling its dark modules from the light
/// ones (local average, the histogram's valley, a fixed middle grey); empty when none reads it.
std::string decode_qr(const cv::Mat &image) {
    if (image.cols < 16 || image.rows < 16)
        return {};
    cv::Mat packed = image.isContinuous() ? image : image.clone();
    ZXing::ImageView view(packed.data, packed.cols, packed.rows, ZXing::ImageFormat::Lum,
                          static_cast<int>(packed.step));
    for (ZXing::Binarizer binarizer : {ZXing::Binarizer::LocalAverage, ZXing::Binarizer::GlobalHistogram,
                                       ZXing::Binarizer::FixedThreshold}) {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        hints.setTryDownscale(true);
        hints.setBinarizer(binarizer);
        ZXing::Result code = ZXing::ReadBarcode(view, hints);
        if (code.isValid())
            return code.text();
    }
    return {};
}

/// The sheet's QR code, read where the corner marks put it and, failing that, from cleaner copies:
/// the spot as it is; set upright and square (no turn, skew or keystone left); specks taken out
/// (a median filter, for dust, salt and pepper and a fax's dither); black and white at the
/// page's own threshold; the negative (a scanner set to invert); and last the whole page, in case
/// the marks were found a little off.
std::string read_code(const cv::Mat &grey, const cv::Matx33d &h, const RectPt &qr) {
    std::vector<cv::Point2d> corners{{qr.x0, qr.y0}, {qr.x1, qr.y0}, {qr.x1, qr.y1}, {qr.x0, qr.y1}}, seen;
    cv::perspectiveTransform(corners, seen, cv::Mat(h));
    std::vector<cv::Point2f> seen_f(seen.begin(), seen.end());
    cv::Rect area = cv::boundingRect(seen_f);
    const int grow = area.width / 8;
    area = cv::Rect(area.x - grow, area.y - grow, area.width + 2 * grow, area.height + 2 * grow) &
           cv::Rect(0, 0, grey.cols, grey.rows);
    std::string text;
    if (area.width >= 16 && area.height >= 16) {
        const cv::Mat crop = grey(area).clone();
        // The spot set upright: three pixels a point, the quiet zone and a margin around it.
        auto upright = [&](const cv::Mat &from) {
            constexpr double k = 3, margin = 6;
            const cv::Matx33d shift(1, 0, -area.x, 0, 1, -area.y, 0, 0, 1);
            const cv::Matx33d to_page(1 / k, 0, qr.x0 - margin, 0, 1 / k, qr.y0 - margin, 0, 0, 1);
            cv::Mat out;
            cv::warpPerspective(from, out, cv::Mat(shift * h * to_page),
                                cv::Size(static_cast<int>((qr.width() + 2 * margin) * k),
                                         static_cast<int>((qr.height() + 2 * margin) * k)),
                                cv::INTER_AREA | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
            return out;
        };
        auto median = [](const cv::Mat &from, int size) {
            cv::Mat out;
            cv::medianBlur(from, out, size);
            return out;
        };
        auto black_white = [](const cv::Mat &from) {
            cv::Mat out;
            cv::threshold(from, out, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
            return out;
        };
        auto negative = [](const cv::Mat &from) {
            cv::Mat out;
            cv::bitwise_not(from, out);
            return out;
        };
        const std::function<cv::Mat()> copies[] = {
            [&] { return crop; },
            [&] { return upright(crop); },
            [&] { return upright(median(crop, 3)); },
            [&] { return upright(median(crop, 5)); },
            [&] { return black_white(upright(median(crop, 3))); },
            [&] { return black_white(upright(cv::Mat(median(median(crop, 5), 3)))); },
            [&] { return negative(upright(crop)); },
        };
        for (const auto &copy : copies)
            if (!(text = decode_qr(copy())).empty())
                return text;
    }
    cv::Mat page = grey;
    const double side = std::max(grey.cols, grey.rows);
    if (side > 2400)
        cv::resize(grey, page, cv::Size(), 2400 / side, 2400 / side, cv::INTER_AREA);
    if (!(text = decode_qr(page)).empty())
        return text;
    cv::Mat cleaned;
    cv::medianBlur(page, cleaned, 3);
    return decode_qr(cleaned);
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
        if (tilted(s.angle) && apart >= 50 && apart <= 130 &&
            (second == nullptr || s.covered > second->covered))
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
    if (!in_middle(*first, d1) || !in_middle(*second, d2) || std::abs(meet.x) > side / 4 ||
        std::abs(meet.y) > side / 4)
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

/// The graphite or ink in a box on the sheet's scale, slightly smoothed so that paper tooth, a
/// fax's dither and noise read as the grey they stand for: how much of the box it covers, how dark
/// it is there, how far it reaches and whether it holds together.
void measure_cover(const cv::Mat &patch, const cv::Rect &inner, const cv::Rect &letter, double paper,
                   double range, BoxMeasure &m) {
    const cv::Rect area = inner & cv::Rect(0, 0, patch.cols, patch.rows);
    if (area.area() == 0)
        return;
    cv::Mat smooth;
    cv::GaussianBlur(patch, smooth, cv::Size(), 0.9);
    // In the letter's place the lightest grey near a pixel is what lies under the printed letter:
    // paper, a fill, or a stroke wider than the letter's lines.
    if (letter.area() > 0) {
        const cv::Rect place = letter & cv::Rect(0, 0, patch.cols, patch.rows);
        cv::Mat under;
        cv::dilate(smooth, under, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
        under(place).copyTo(smooth(place));
    }
    cv::Mat covered(area.size(), CV_8UC1, cv::Scalar(0));
    double ink_sum = 0;
    int counted = 0, count = 0, outside = 0;
    // The letter's lines as a blur leaves them may reach a little beyond its place.
    const cv::Rect letter_zone =
        letter.area() > 0 ? cv::Rect(letter.x - 2, letter.y - 2, letter.width + 4, letter.height + 4)
                          : cv::Rect();
    std::vector<int> xs, ys;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const cv::Point at(area.x + x, area.y + y);
            ++counted;
            const double n = std::clamp((paper - smooth.at<std::uint8_t>(at)) / range, 0.0, 1.0);
            if (n < mark_levels.ink_floor)
                continue;
            covered.at<std::uint8_t>(y, x) = 255;
            ink_sum += n;
            ++count;
            outside += !letter_zone.contains(at);
            xs.push_back(x);
            ys.push_back(y);
        }
    if (counted == 0 || count == 0)
        return;
    m.cover = static_cast<double>(count) / counted;
    m.cover_outside = static_cast<double>(outside) / counted;
    m.ink = ink_sum / count;
    // The reach between the 5th and the 95th hundredth, so that a speck does not stretch it.
    auto reach = [](std::vector<int> &v, int side) {
        const auto lo = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 20);
        const auto hi = v.begin() + static_cast<std::ptrdiff_t>(v.size() - 1 - v.size() / 20);
        std::nth_element(v.begin(), lo, v.end());
        const int from = *lo;
        std::nth_element(v.begin(), hi, v.end());
        return static_cast<double>(*hi - from + 1) / side;
    };
    m.span_x = reach(xs, area.width);
    m.span_y = reach(ys, area.height);
    cv::Mat labels, stats, centroids;
    const int parts = cv::connectedComponentsWithStats(covered, labels, stats, centroids, 8);
    // A stroke through the middle is cut by the letter's place: the pieces that reach it count as one.
    const cv::Rect middle = letter.area() > 0 ? cv::Rect(letter.x - area.x - 1, letter.y - area.y - 1,
                                                         letter.width + 2, letter.height + 2)
                                              : cv::Rect();
    int largest = 0, at_middle = 0;
    for (int i = 1; i < parts; ++i) {
        const int size = stats.at<int>(i, cv::CC_STAT_AREA);
        largest = std::max(largest, size);
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if ((box & middle).area() > 0)
            at_middle += size;
    }
    m.joined = largest >= 0.6 * count || at_middle >= 0.8 * count;

    // A fill has a body that strokes have not; the paper away from a stroke is clean, under a fill
    // it is not there at all.
    cv::Mat body, near;
    cv::erode(covered, body, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
    m.cover_core = static_cast<double>(cv::countNonZero(body)) / counted;
    cv::dilate(covered, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    double away_sum = 0;
    int away_count = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const cv::Point at(area.x + x, area.y + y);
            if (near.at<std::uint8_t>(y, x) != 0)
                continue;
            away_sum += std::clamp((paper - smooth.at<std::uint8_t>(at)) / range, 0.0, 1.0);
            ++away_count;
        }
    m.away = away_count >= counted / 10 ? away_sum / away_count : m.ink;
}

} // namespace

namespace {

/// Pixels a point for a page that lies on a darker surround (a desk under a phone, a scanner's lid
/// left open, a feeder's black backing), from the area of the largest light region of the image;
/// 0 when the page fills the image or no page stands out.
double page_scale(const cv::Mat &grey, const SheetLayout &layout) {
    const double k = std::min(1.0, 800.0 / std::max(grey.cols, grey.rows));
    cv::Mat small, light;
    cv::resize(grey, small, cv::Size(), k, k, cv::INTER_AREA);
    cv::threshold(small, light, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(light, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    double largest = 0;
    for (const auto &c : contours)
        largest = std::max(largest, cv::contourArea(c));
    const double share = largest / (static_cast<double>(small.cols) * small.rows);
    if (share > 0.9 || share < 0.15)
        return 0;
    return std::sqrt(largest / (k * k) / (layout.width_pt * layout.height_pt));
}

SheetFrame locate_at_scale(const cv::Mat &grey, double px_per_pt, const SheetLayout &layout, bool need_code);

} // namespace

SheetFrame locate_sheet(const cv::Mat &grey, double dpi, const SheetLayout &layout, bool need_code) {
    if (grey.empty() || grey.cols < 64 || grey.rows < 64)
        throw Refused("is too small an image for a sheet");
    const double px_per_pt =
        dpi > 0 ? dpi / 72 : std::max(grey.cols, grey.rows) / std::max(layout.width_pt, layout.height_pt);
    // A page that shows its marks but not its code is for the teacher to name: that refusal
    // wins over a later attempt's.
    std::optional<Unidentified> unnamed;
    try {
        return locate_at_scale(grey, px_per_pt, layout, need_code);
    } catch (const Unidentified &e) {
        unnamed = e;
    } catch (const Refused &) {
    }
    // A page smaller in the image than the image is (a photo, a dark surround): at the scale the
    // page itself gives, if it stands out; else (a page on a light desk, tilted) at the scales a
    // page filling four fifths or two thirds of the image would have.
    std::vector<double> scales;
    const double page = page_scale(grey, layout);
    for (double s : {page, 0.8 * px_per_pt, 0.65 * px_per_pt}) {
        const bool tried =
            std::abs(s / px_per_pt - 1) < 0.08 ||
            std::any_of(scales.begin(), scales.end(), [&](double t) { return std::abs(s / t - 1) < 0.08; });
        if (s > 0 && !tried)
            scales.push_back(s);
    }
    for (std::size_t i = 0; i < scales.size(); ++i) {
        try {
            return locate_at_scale(grey, scales[i], layout, need_code);
        } catch (const Unidentified &e) {
            if (!unnamed)
                unnamed = e;
        } catch (const Refused &) {
        }
    }
    if (unnamed)
        throw *unnamed;
    return locate_at_scale(grey, px_per_pt, layout, need_code); // refused again, with its reason
}

namespace {

SheetFrame locate_at_scale(const cv::Mat &grey, double px_per_pt, const SheetLayout &layout, bool need_code) {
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
    const std::array<cv::Point2d, 4> page_points{
        centre(layout.corner_marks[0]), centre(layout.corner_marks[1]), centre(layout.corner_marks[3]),
        centre(layout.corner_marks[2])};
    std::array<cv::Point2d, 4> image_points;
    for (std::size_t i = 0; i < 4; ++i)
        image_points[i] = marks[(top_left + i) % 4].at;

    // The marks must stand as the sheet's do: opposite sides alike, the sides in the page's ratio.
    const double across = distance(page_points[0], page_points[1]),
                 down = distance(page_points[1], page_points[2]);
    const double top = distance(image_points[0], image_points[1]),
                 bottom = distance(image_points[3], image_points[2]);
    const double right = distance(image_points[1], image_points[2]),
                 left = distance(image_points[0], image_points[3]);
    const double ratio = (top + bottom) / (left + right);
    // (a phone's keystone to 15° leaves the far side a sixth shorter than the near one)
    if (std::abs(top / bottom - 1) > 0.25 || std::abs(left / right - 1) > 0.25 ||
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
    if (frame.payload.empty() && need_code)
        throw Unidentified("has a QR code that cannot be read");
    return frame;
}

} // namespace

std::vector<bool> read_code_boxes(const cv::Mat &grey, const SheetFrame &frame,
                                  const std::vector<RectPt> &boxes) {
    std::vector<double> level;
    for (const RectPt &b : boxes) {
        // The middle of the box, a third of its side each way: clear of a slightly wrong frame.
        const cv::Point2d c = centre(b);
        const double r = std::min(b.width(), b.height()) / 3;
        std::vector<cv::Point2d> corners{
            {c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}},
            seen;
        cv::perspectiveTransform(corners, seen, cv::Mat(frame.page_to_image));
        std::vector<cv::Point2f> seen_f(seen.begin(), seen.end());
        const cv::Rect area = cv::boundingRect(seen_f) & cv::Rect(0, 0, grey.cols, grey.rows);
        if (area.area() == 0)
            return {};
        level.push_back(cv::mean(grey(area))[0]);
    }
    if (level.empty())
        return {};
    const auto [lo, hi] = std::minmax_element(level.begin(), level.end());
    if (*hi - *lo < 60)
        return {};
    const double middle = (*lo + *hi) / 2;
    std::vector<bool> bits;
    for (double l : level)
        bits.push_back(l < middle);
    return bits;
}

namespace {

/// The box and `margin` points around it at `k` pixels a point, straight from the scan.
cv::Mat box_patch(const cv::Mat &grey, const SheetFrame &frame, const RectPt &box, double margin, double k) {
    const int w = static_cast<int>(std::ceil((box.width() + 2 * margin) * k));
    const int h = static_cast<int>(std::ceil((box.height() + 2 * margin) * k));
    const cv::Matx33d to_page(1 / k, 0, box.x0 - margin, 0, 1 / k, box.y0 - margin, 0, 0, 1);
    cv::Mat patch;
    cv::warpPerspective(grey, patch, cv::Mat(frame.page_to_image * to_page), cv::Size(w, h),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return patch;
}

/// Whether strokes leave at least three corners of the box diagonally, beyond its outline, while
/// the paper outside the middle of every side is clean: the arms of a cross drawn over the box (a
/// fill that spills over an edge darkens that edge's middle too; a tick leaves by one corner).
/// Also counts, into `near_arms`, the corners that strokes leave just past the outline while the
/// middles of the sides beside them are clean at the same distance (`near_sides`: their darkest
/// share): a cross whose arms barely leave the box.
bool arms_at_corners(const cv::Mat &grey, const SheetFrame &frame, const RectPt &box, double paper,
                     double range, int &near_arms, double &near_sides, int &far_arms) {
    constexpr double k = 2, margin = 7, gap = 1.2, reach = 4.5;
    const cv::Mat patch = box_patch(grey, frame, box, margin, k);
    const int w = patch.cols, h = patch.rows;
    auto dark_share = [&](double x0, double y0, double x1, double y1) {
        const cv::Rect r =
            cv::Rect(
                cv::Point(static_cast<int>(std::lround(x0 * k)), static_cast<int>(std::lround(y0 * k))),
                cv::Point(static_cast<int>(std::lround(x1 * k)), static_cast<int>(std::lround(y1 * k)))) &
            cv::Rect(0, 0, w, h);
        if (r.area() == 0)
            return 0.0;
        int dark = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                dark += (paper - patch.at<std::uint8_t>(y, x)) / range > mark_levels.arm_ink;
        return static_cast<double>(dark) / r.area();
    };
    const double l = margin, t = margin, r = margin + box.width(), b = margin + box.height();
    const double corners[4] = {dark_share(l - gap - reach, t - gap - reach, l - gap, t - gap),
                               dark_share(r + gap, t - gap - reach, r + gap + reach, t - gap),
                               dark_share(l - gap - reach, b + gap, l - gap, b + gap + reach),
                               dark_share(r + gap, b + gap, r + gap + reach, b + gap + reach)};
    // Along the sides a hand's hatching overshoots the outline a little: looked at beyond that.
    const double third_x = box.width() / 3, third_y = box.height() / 3, out = mark_levels.overshoot_pt;
    const double sides[4] = {dark_share(l + third_x, t - gap - reach, r - third_x, t - out),
                             dark_share(l + third_x, b + out, r - third_x, b + gap + reach),
                             dark_share(l - gap - reach, t + third_y, l - out, b - third_y),
                             dark_share(r + out, t + third_y, r + gap + reach, b - third_y)};
    // Just past the outline: the corners against the middles of the sides, at the same distance
    // (a fill that spills over an edge darkens its middle as much as its corners).
    const double g = mark_levels.near_gap_pt, n = mark_levels.near_reach_pt;
    const double near_corners[4] = {
        dark_share(l - g - n, t - g - n, l - g, t - g), dark_share(r + g, t - g - n, r + g + n, t - g),
        dark_share(l - g - n, b + g, l - g, b + g + n), dark_share(r + g, b + g, r + g + n, b + g + n)};
    const double near_side[4] = {dark_share(l + third_x, t - g - n, r - third_x, t - g),
                                 dark_share(l + third_x, b + g, r - third_x, b + g + n),
                                 dark_share(l - g - n, t + third_y, l - g, b - third_y),
                                 dark_share(r + g, t + third_y, r + g + n, b - third_y)};
    near_sides = *std::max_element(std::begin(near_side), std::end(near_side));
    near_arms = 0;
    for (double c : near_corners)
        near_arms += c >= mark_levels.arm_share && c >= mark_levels.near_contrast * near_sides;
    int arms = 0;
    for (double c : corners)
        arms += c >= mark_levels.arm_share;
    const bool sides_clean =
        std::all_of(std::begin(sides), std::end(sides), [](double d) { return d <= mark_levels.side_clean; });
    far_arms = arms;
    return arms >= 3 && sides_clean;
}

} // namespace

BoxMeasure measure_box(const cv::Mat &grey, const SheetFrame &frame, const RectPt &box, bool has_letter) {
    // The box and a margin around it, at two pixels a point, straight from the scan.
    constexpr double k = 2, margin = 3;
    const cv::Mat patch = box_patch(grey, frame, box, margin, k);
    const int w = patch.cols, h = patch.rows;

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
            if (py >= h || pxx >= w || near.at<std::uint8_t>(y, x) != 0 ||
                (has_letter && letter.contains({pxx, py})))
                continue;
            beside_sum += std::clamp((paper - patch.at<std::uint8_t>(py, pxx)) / range, 0.0, 1.0);
            ++beside_count;
        }
    m.beside = beside_count > 0 ? beside_sum / beside_count : m.darkness;
    {
        // Grain: what is left of the box once its light is smoothed out, the letter left out.
        // Paper and an eraser's smear hold only the scan's noise; graphite caught by the paper's
        // tooth and the edges of strokes hold more.
        cv::Mat f, smooth;
        patch.convertTo(f, CV_32F);
        cv::GaussianBlur(f, smooth, cv::Size(), 2.0);
        double sq = 0;
        int n = 0;
        for (int y = inner.y; y < std::min(h, inner.y + inner.height); ++y)
            for (int x = inner.x; x < std::min(w, inner.x + inner.width); ++x) {
                if (has_letter && letter.contains({x, y}))
                    continue;
                const double d = (f.at<float>(y, x) - smooth.at<float>(y, x)) / range;
                sq += d * d;
                ++n;
            }
        m.grain = n > 0 ? std::sqrt(sq / n) : 0;
    }
    m.beside_share = static_cast<double>(beside_count) / inner_count;
    m.cross = m.solid < 0.08 && is_cross(dark);
    measure_cover(patch, inner, has_letter ? letter : cv::Rect(), paper, range, m);

    // A fill crossed out: over a box mostly filled (a pen's, or a pencil's of any grey), a cross
    // clearly darker than the fill.
    if (m.dark >= 0.3 || (m.dark >= 0.03 && m.cover >= mark_levels.fill_cover)) {
        std::vector<float> marked;
        const float floor = m.dark >= 0.3 ? 0.3f : static_cast<float>(mark_levels.ink_floor);
        for (auto it = level.begin<float>(); it != level.end<float>(); ++it)
            if (*it >= floor)
                marked.push_back(*it);
        if (marked.size() >= 0.6 * inner_count) {
            auto mid = marked.begin() + static_cast<std::ptrdiff_t>(marked.size() / 2);
            std::nth_element(marked.begin(), mid, marked.end());
            const double fill = *mid;
            if (fill <= 0.8)
                m.crossed_out = is_cross(level >= fill + 0.15);
        }
    }
    // A fill crossed out with the pen that filled it is no darker than the fill: the cross shows
    // where its arms leave the box's corners, over paper that is clean along the sides.
    if (!m.crossed_out && m.cover >= mark_levels.crossed_cover && m.cover_core >= mark_levels.crossed_core)
        m.crossed_out =
            arms_at_corners(grey, frame, box, paper, range, m.near_arms, m.near_sides, m.far_arms);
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

std::vector<BoxState> decide_boxes(const std::vector<BoxMeasure> &boxes, const std::vector<BoxRow> &rows,
                                   bool thresholded) {
    const MarkLevels &levels = mark_levels;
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

    // What a box is alone: an even fill of any pencil's grey; a firm fill (pen, or most of the
    // box dark); a stroke mark drawn on a clean box (✓, X, a scribble across it); a trace of
    // graphite that holds together (not blank, however light).
    // A fill whose corners show the arms of a cross just past the outline may be an answer taken
    // back: not a tick, whatever else it is.
    auto crossing = [&](const BoxMeasure &b) { return b.near_arms >= levels.near_arms; };
    auto even_fill = [&](const BoxMeasure &b) {
        return !b.crossed_out && !crossing(b) && b.cover >= levels.fill_cover &&
               b.cover_core >= levels.fill_body && b.ink >= levels.fill_ink && b.darkness > blank_top;
    };
    auto firm_fill = [&](const BoxMeasure &b) {
        // (the body seen in the smoothed box too: a fax's dither leaves holes in every dark area)
        return b.dark >= 0.40 && std::max(b.solid, b.cover_core) >= 0.06 && b.darkness >= 0.35 &&
               !b.crossed_out && !crossing(b);
    };
    std::vector<double> away;
    for (const BoxMeasure &b : boxes)
        away.push_back(b.away);
    const double base_away = median(away);
    auto stroke_mark = [&](const BoxMeasure &b) {
        // On a clean box: beside dark strokes the paper, and away from light ones; a scribble
        // over the whole box leaves no paper to look at (a fill crossed out is told apart above).
        // (a pencil's strokes are mostly lighter than their few dark pixels: the paper beside them
        // is what lies away from all of their graphite)
        const bool light_strokes = b.dark <= levels.light_stroke_dark * b.cover;
        const bool clean_away = b.away <= base_away + levels.clean_away;
        const bool clean = b.dark > 0.03 ? b.beside <= base_beside + 0.08 || (light_strokes && clean_away)
                           : b.cover >= levels.scribble_cover ? b.ink >= levels.fill_ink
                                                              : clean_away;
        if (b.crossed_out || !clean)
            return false;
        return b.cross ||
               (b.cover >= levels.stroke_cover && b.span_x >= levels.stroke_span &&
                b.span_y >= levels.stroke_span && (b.joined || b.cover >= levels.stroke_apart_cover));
    };
    auto trace = [&](const BoxMeasure &b) {
        // Across the box, or wider than a blurred letter reaches.
        const bool across = (b.span_x >= levels.stroke_span && b.span_y >= levels.stroke_span) ||
                            b.span_x >= levels.trace_wide;
        return b.cover >= levels.trace_cover && b.joined &&
               (b.cover_outside >= levels.trace_outside || across);
    };
    // The sheet's quiet boxes: what paper, dust and the scan leave in a box no one marked.
    std::vector<double> quiet;
    for (const BoxMeasure &b : boxes)
        if (b.darkness <= blank_top)
            quiet.push_back(b.cover);
    double quiet_cover = 0;
    if (!quiet.empty()) {
        auto at = quiet.begin() + static_cast<std::ptrdiff_t>(levels.faint_quantile * (quiet.size() - 1));
        std::nth_element(quiet.begin(), at, quiet.end());
        quiet_cover = *at;
    }
    // Grain of graphite over most of the box: a pencil's light fill, not an eraser's smooth smear.
    std::vector<double> grain;
    for (const BoxMeasure &b : boxes)
        grain.push_back(b.grain);
    const double base_grain = median(grain);
    auto light_fill = [&](const BoxMeasure &b) {
        return !b.crossed_out && !crossing(b) && b.cover >= levels.light_fill_cover &&
               b.span_x >= levels.light_span && b.span_y >= levels.light_span && b.joined &&
               b.darkness > blank_top &&
               b.grain >= std::max(levels.light_grain, levels.light_grain_share * base_grain);
    };

    // A fill of part of the box: a body where strokes have none, reaching across one way.
    auto part_fill = [&](const BoxMeasure &b) {
        return !b.crossed_out && !crossing(b) && b.cover >= levels.part_cover &&
               b.cover_core >= levels.part_core && b.ink >= levels.fill_ink && b.joined &&
               std::max(b.span_x, b.span_y) >= levels.part_reach &&
               std::min(b.span_x, b.span_y) >= levels.part_span && b.darkness > blank_top;
    };
    // The pupil's own pale fills, when the sheet holds enough of them in rows of their own.
    // (an even fill, or a hatching across the box: a light pencil's fill whatever grain is left of it)
    auto pale_fill = [&](const BoxMeasure &b) {
        const bool even = b.cover >= levels.fill_cover && b.cover_core >= levels.fill_body;
        const bool hatched = b.cover >= levels.pale_cover && b.span_x >= levels.light_span &&
                             b.span_y >= levels.light_span && b.joined;
        return !b.crossed_out && !crossing(b) && (even || hatched) && b.ink < levels.fill_ink &&
               b.darkness > blank_top;
    };
    std::vector<double> pale;
    {
        std::set<int> pale_in;
        for (std::size_t i = 0; i < boxes.size() && i < rows.size(); ++i)
            if (rows[i].row >= 0 && pale_fill(boxes[i])) {
                pale.push_back(boxes[i].darkness);
                pale_in.insert(rows[i].row);
            }
        if (static_cast<int>(pale_in.size()) < levels.pale_rows)
            pale.clear();
    }
    const double pale_level = pale.empty() ? 0 : median(pale);
    auto pupils_pale_fill = [&](const BoxMeasure &b) {
        return pale_level > 0 && pale_fill(b) && b.darkness >= levels.pale_like * pale_level;
    };
    auto faint_stroke = [&](const BoxMeasure &b) {
        const bool reaches = std::max(b.span_x, b.span_y) >= levels.faint_reach;
        const bool both_ways = std::min(b.span_x, b.span_y) >= levels.faint_reach;
        const double floor = pale_level > 0 ? levels.faint_cover_pale : levels.faint_cover;
        return b.cover >= std::max(floor, levels.faint_noise * quiet_cover) &&
               b.away <= base_away + levels.clean_away && (b.joined || both_ways) &&
               (reaches || b.cover_outside >= levels.faint_outside);
    };
    // What the row rules take for a mark of the pupil's, though it is not a fill of the whole box.
    auto sure_mark = [&](const BoxMeasure &b) {
        return stroke_mark(b) || light_fill(b) || part_fill(b) || pupils_pale_fill(b);
    };
    // Fills (with a body, or a pencil's grain over the box) and strokes (✓, X) are marks of two
    // kinds: two of a kind in a row are a double mark, a stroke beside a fill may mean "not this".
    // (a light pencil's hatching has no body either: beside a ✓ it is two marks of a hand alike)
    auto fill_kind = [&](const BoxMeasure &b) { return b.cover_core >= levels.part_core; };
    // An answer taken back: a fill crossed out, its cross darker than it or its arms out of the
    // corners (far, or just past the outline at all four).
    auto taken_back = [&](const BoxMeasure &b) {
        return b.crossed_out || b.near_arms >= levels.near_arms_taken_back;
    };
    // A dot or a short stray line beside an answer whose graphite covers `answer` of its box.
    auto slip = [&](const BoxMeasure &b, double answer) {
        return !thresholded && !taken_back(b) && b.cover_core < levels.part_core &&
               b.cover <= std::min(levels.slip_cover, levels.slip_share * answer) &&
               std::min(b.span_x, b.span_y) <= levels.slip_span;
    };

    std::vector<double> marked;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxMeasure &b = boxes[i];
        if (firm_fill(b) || even_fill(b)) {
            states[i] = BoxState::ticked;
            marked.push_back(b.darkness);
        } else if (b.darkness <= blank_top && b.light <= base_light + 0.15 && b.dark <= 0.05 && !trace(b) &&
                   !faint_stroke(b)) {
            states[i] = BoxState::blank;
        }
    }
    // Against the sheet's own firm marks, a much fainter fill that is not even is not sure.
    const double firm = marked.size() >= 3 ? median(marked) : 0;
    if (marked.size() >= 3)
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (states[i] == BoxState::ticked && !even_fill(boxes[i]) &&
                boxes[i].darkness < levels.firm_share * firm)
                states[i] = BoxState::flagged;
    double faintest = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (states[i] == BoxState::ticked)
            faintest = faintest == 0 ? boxes[i].darkness : std::min(faintest, boxes[i].darkness);

    // What an eraser leaves: light, no stroke in it, and far below every tick of the sheet.
    auto haze = [&](const BoxMeasure &b, double below) {
        return !b.crossed_out && b.ink < levels.fill_ink && b.dark <= 0.03 && !stroke_mark(b) &&
               !light_fill(b) && !pupils_pale_fill(b) &&
               ((!trace(b) && !faint_stroke(b)) || b.cover >= levels.haze_cover) && below > 0 &&
               b.darkness <= levels.haze_share * below;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (states[i] == BoxState::flagged && haze(boxes[i], faintest))
            states[i] = BoxState::blank;

    // Each row by what it asks. More ticks than asked: alike, a double mark (a sure answer, and
    // wrong); a tick much fainter than the row's firmest, or a fill that may be one crossed out,
    // is for the teacher, who sees which one the pupil meant. As many ticks as asked: a fill
    // crossed out beside them is an answer taken back (blank), and so are a haze clearly fainter
    // than they are and a slip of the hand; a sure mark alike is a double mark; anything else
    // stays unclear. Short of them: sure marks are ticks where they bring the row to its answers
    // (beyond, only when all are alike), the fills crossed out and the slips beside them blank.
    std::map<int, std::vector<std::size_t>> by_row;
    for (std::size_t i = 0; i < boxes.size() && i < rows.size(); ++i)
        if (rows[i].row >= 0 && rows[i].asks > 0)
            by_row[rows[i].row].push_back(i);
    for (const auto &[row, members] : by_row) {
        const int asks = rows[members.front()].asks;
        double firmest = 0;
        for (std::size_t i : members)
            if (states[i] == BoxState::ticked)
                firmest = std::max(firmest, boxes[i].darkness);
        int ticks = 0;
        for (std::size_t i : members)
            ticks += states[i] == BoxState::ticked;
        // (a fill dark past its corners may be one crossed out, its sides hiding the cross's arms)
        auto arms_out = [&](const BoxMeasure &b) { return b.far_arms >= levels.far_arms_unsure; };
        if (ticks > asks)
            for (std::size_t i : members)
                if (states[i] == BoxState::ticked &&
                    (boxes[i].darkness < levels.like_share * firmest || arms_out(boxes[i])))
                    states[i] = BoxState::flagged;
        ticks = 0;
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
        // The row's marks of one kind and like darkness: a double mark where it asks fewer.
        auto alike = [&](const std::vector<std::size_t> &which) {
            double lo = 1, hi = 0;
            for (std::size_t i : which) {
                if (fill_kind(boxes[i]) != fill_kind(boxes[which.front()]))
                    return false;
                lo = std::min(lo, boxes[i].darkness);
                hi = std::max(hi, boxes[i].darkness);
            }
            return lo >= levels.like_share * hi;
        };
        std::vector<std::size_t> ticked;
        double least_cover = 1;
        for (std::size_t i : members)
            if (states[i] == BoxState::ticked) {
                ticked.push_back(i);
                least_cover = std::min(least_cover, boxes[i].cover);
            }
        if (ticks >= asks) {
            std::vector<std::size_t> second;
            for (std::size_t i : unclear) {
                if (taken_back(boxes[i]) || slip(boxes[i], least_cover) ||
                    (boxes[i].darkness < firmest &&
                     haze(boxes[i], levels.haze_row_share / levels.haze_share * faintest_tick)))
                    states[i] = BoxState::blank;
                else
                    second.push_back(i);
            }
            // A second mark as sure as the answers and like them: a double mark.
            std::vector<std::size_t> all = ticked;
            all.insert(all.end(), second.begin(), second.end());
            if (!second.empty() &&
                std::all_of(second.begin(), second.end(),
                            [&](std::size_t i) { return sure_mark(boxes[i]) && !arms_out(boxes[i]); }) &&
                alike(all))
                for (std::size_t i : second)
                    states[i] = BoxState::ticked;
            continue;
        }
        // A fill crossed out is an answer taken back: the other unclear boxes decide the row.
        std::vector<std::size_t> gone, marks;
        for (std::size_t i : unclear)
            (taken_back(boxes[i]) ? gone : marks).push_back(i);
        // (beside an answer taken back the new one must reach across its box: a blot is no answer)
        std::vector<std::size_t> sure, slips;
        double sure_cover = least_cover;
        for (std::size_t i : marks) {
            const bool across =
                boxes[i].span_x >= levels.stroke_span && boxes[i].span_y >= levels.stroke_span;
            if (sure_mark(boxes[i]) && !arms_out(boxes[i]) && (gone.empty() || across)) {
                sure.push_back(i);
                sure_cover = std::min(sure_cover, boxes[i].cover);
            }
        }
        for (std::size_t i : marks)
            if (std::find(sure.begin(), sure.end(), i) == sure.end() && slip(boxes[i], sure_cover))
                slips.push_back(i);
        if (sure.empty() || sure.size() + slips.size() != marks.size())
            continue;
        const int answers = ticks + static_cast<int>(sure.size());
        std::vector<std::size_t> all = ticked;
        all.insert(all.end(), sure.begin(), sure.end());
        // Slips are dropped only where the row has its answers without them (it may ask a
        // second one, and a dot may be it).
        if ((answers == asks || (answers < asks && slips.empty())) || (answers > asks && alike(all))) {
            for (std::size_t i : sure)
                states[i] = BoxState::ticked;
            for (std::size_t i : gone)
                states[i] = BoxState::blank;
            for (std::size_t i : slips)
                states[i] = BoxState::blank;
        }
    }
    return states;
}

bool one_bit_page(const cv::Mat &grey) {
    if (grey.empty() || grey.type() != CV_8UC1)
        return false;
    // Every few pixels is enough: a grey scan has grey in any part of its paper.
    std::size_t seen = 0, grey_pixels = 0;
    for (int y = 0; y < grey.rows; y += 3) {
        const std::uint8_t *row = grey.ptr<std::uint8_t>(y);
        for (int x = y % 3; x < grey.cols; x += 3) {
            ++seen;
            grey_pixels += row[x] != 0 && row[x] != 255;
        }
    }
    if (seen == 0 || grey_pixels * 1000 > seen)
        return false;
    // A fixed threshold leaves black in clumps (print, ink); error diffusion renders grey as
    // scattered dots, and a light mark is kept as their density.
    std::size_t black = 0, scattered = 0;
    for (int y = 1; y + 1 < grey.rows; y += 3) {
        const std::uint8_t *up = grey.ptr<std::uint8_t>(y - 1), *row = grey.ptr<std::uint8_t>(y),
                           *down = grey.ptr<std::uint8_t>(y + 1);
        for (int x = 1 + y % 3; x + 1 < grey.cols; x += 3) {
            if (row[x] != 0)
                continue;
            ++black;
            scattered += (up[x] == 0) + (down[x] == 0) + (row[x - 1] == 0) + (row[x + 1] == 0) <= 1;
        }
    }
    return black > 0 && static_cast<double>(scattered) / black <= mark_levels.one_bit_scattered;
}

int flag_rows_a_threshold_may_have_lost(const std::vector<BoxMeasure> &boxes, const std::vector<BoxRow> &rows,
                                        const std::vector<bool> &pupils, std::vector<BoxState> &states) {
    auto pupils_box = [&](std::size_t i) {
        return i < rows.size() && i < pupils.size() && i < states.size() && pupils[i] && rows[i].row >= 0 &&
               rows[i].asks > 0;
    };
    std::vector<double> ink;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (pupils_box(i) && states[i] == BoxState::ticked)
            ink.push_back(boxes[i].ink);
    if (!ink.empty()) {
        auto mid = ink.begin() + static_cast<std::ptrdiff_t>(ink.size() / 2);
        std::nth_element(ink.begin(), mid, ink.end());
        if (*mid >= mark_levels.one_bit_firm_ink)
            return 0;
    }
    std::map<int, std::vector<std::size_t>> by_row;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (pupils_box(i))
            by_row[rows[i].row].push_back(i);
    int flagged = 0;
    for (const auto &[row, members] : by_row) {
        if (!std::all_of(members.begin(), members.end(),
                         [&](std::size_t i) { return states[i] == BoxState::blank; }))
            continue;
        for (std::size_t i : members)
            states[i] = BoxState::flagged;
        ++flagged;
    }
    return flagged;
}

} // namespace varitask
