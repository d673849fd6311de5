#include "outside_hands.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace outside {
namespace {

double uniform(std::mt19937 &r, double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(r);
}

/// A polyline through `p` with points put between, each pushed a little off the line: a hand
/// never draws straight.
Stroke wobble(const Stroke &p, double amount, std::mt19937 &r) {
    Stroke out;
    std::normal_distribution<double> n(0, amount);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const int steps = 6;
        for (int k = 0; k < steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            out.push_back(p[i] * (1 - t) + p[i + 1] * t + cv::Point2d(n(r), n(r)));
        }
    }
    if (!p.empty())
        out.push_back(p.back());
    return out;
}

cv::Point2d in_box(const Pt &b, double u, double v) {
    return {b.x0 + u * b.width(), b.y0 + v * b.height()};
}

/// Zig-zag hatching over the part of the box from (u0, v0) to (u1, v1) (box units, may pass its
/// edges), strokes `pitch` apart, slanted a little.
Stroke hatch(const Pt &b, double u0, double v0, double u1, double v1, double pitch_pt, std::mt19937 &r) {
    Stroke s;
    const bool across = uniform(r, 0, 1) < 0.7; // strokes left-right, else up-down
    const double slant = uniform(r, -0.12, 0.12);
    const double span = across ? (v1 - v0) * b.height() : (u1 - u0) * b.width();
    const int lines = std::max(2, static_cast<int>(std::ceil(span / pitch_pt)) + 1);
    for (int i = 0; i < lines; ++i) {
        const double t = static_cast<double>(i) / (lines - 1);
        const double j0 = uniform(r, -0.06, 0.04), j1 = uniform(r, -0.04, 0.06);
        const bool left = i % 2 == 0;
        if (across) {
            const double v = v0 + t * (v1 - v0);
            s.push_back(
                in_box(b, (left ? u0 : u1) + (left ? j0 : j1), v + slant * (left ? -0.5 : 0.5) * 0.3));
        } else {
            const double u = u0 + t * (u1 - u0);
            s.push_back(
                in_box(b, u + slant * (left ? -0.5 : 0.5) * 0.3, (left ? v0 : v1) + (left ? j0 : j1)));
        }
    }
    return s;
}

} // namespace

const char *mark_name(Mark m) {
    switch (m) {
    case Mark::none:
        return "blank";
    case Mark::fill:
        return "fill";
    case Mark::partial:
        return "partial fill";
    case Mark::overflow:
        return "overflowing fill";
    case Mark::tick:
        return "tick";
    case Mark::cross:
        return "cross";
    case Mark::circle:
        return "circle";
    case Mark::dot:
        return "dot";
    case Mark::scribble:
        return "scribble";
    case Mark::stray:
        return "stray stroke";
    case Mark::erased:
        return "erased";
    case Mark::crossed_out:
        return "fill crossed out";
    }
    return "?";
}

bool meant(Mark m) {
    switch (m) {
    case Mark::fill:
    case Mark::partial:
    case Mark::overflow:
    case Mark::tick:
    case Mark::cross:
    case Mark::circle:
    case Mark::scribble:
        return true;
    default:
        return false;
    }
}

std::vector<Stroke> mark_strokes(Mark mark, const Pt &b, double width_pt, std::mt19937 &r) {
    const double wob = 0.04 * b.width();
    const double pitch = width_pt * uniform(r, 0.65, 1.05);
    auto fill_part = [&](double cover, double grow) {
        // A rectangle of `cover` of the box (grown past its edges by `grow`), where the hand put it.
        const double w = std::clamp(uniform(r, std::sqrt(cover), 1.0) * (1 + grow), 0.2, 1.5);
        const double h = std::clamp(cover * (1 + grow) * (1 + grow) / w, 0.2, 1.5);
        const double u0 =
            grow > 0 ? uniform(r, -grow, 1 - w + grow * 0.3) : uniform(r, 0.02, std::max(0.02, 0.98 - w));
        const double v0 =
            grow > 0 ? uniform(r, -grow, 1 - h + grow * 0.3) : uniform(r, 0.02, std::max(0.02, 0.98 - h));
        return hatch(b, u0, v0, u0 + w, v0 + h, pitch, r);
    };
    switch (mark) {
    case Mark::none:
        return {};
    case Mark::fill:
        return {wobble(fill_part(uniform(r, 0.6, 1.0), 0), wob * 0.5, r)};
    case Mark::partial:
        return {wobble(fill_part(uniform(r, 0.35, 0.6), 0), wob * 0.5, r)};
    case Mark::overflow:
        return {wobble(fill_part(uniform(r, 0.8, 1.0), uniform(r, 0.1, 0.35)), wob * 0.5, r)};
    case Mark::crossed_out: {
        std::vector<Stroke> s = {wobble(fill_part(uniform(r, 0.75, 1.0), 0), wob * 0.5, r)};
        s.push_back(wobble({in_box(b, -0.15, -0.15), in_box(b, 1.15, 1.15)}, wob, r));
        s.push_back(wobble({in_box(b, 1.15, -0.15), in_box(b, -0.15, 1.15)}, wob, r));
        return s;
    }
    case Mark::erased:
        return {wobble(fill_part(uniform(r, 0.7, 1.0), 0), wob * 0.5, r)};
    case Mark::tick: {
        // Short down-stroke, then a long one up and right; its size, place and lean vary.
        const double s = uniform(r, 0.6, 1.3), cu = uniform(r, 0.4, 0.6), cv = uniform(r, 0.4, 0.6);
        const int shape = std::uniform_int_distribution<int>(0, 2)(r);
        Stroke p;
        if (shape == 0)
            p = {{-0.35, -0.05}, {-0.1, 0.35}, {0.45, -0.45}};
        else if (shape == 1)
            p = {{-0.3, 0.1}, {-0.12, 0.38}, {0.25, -0.15}, {0.5, -0.5}}; // a long tail, bent
        else
            p = {{-0.4, -0.35}, {0.0, 0.4}, {0.35, -0.4}}; // a V
        Stroke out;
        for (const cv::Point2d &q : p)
            out.push_back(in_box(b, cu + s * q.x, cv + s * q.y));
        return {wobble(out, wob, r)};
    }
    case Mark::cross: {
        const double s = uniform(r, 0.6, 1.2), cu = uniform(r, 0.42, 0.58), cv = uniform(r, 0.42, 0.58);
        const double a = s * 0.45;
        return {
            wobble({in_box(b, cu - a, cv - a * uniform(r, 0.8, 1.1)), in_box(b, cu + a, cv + a)}, wob, r),
            wobble({in_box(b, cu + a * uniform(r, 0.8, 1.1), cv - a), in_box(b, cu - a, cv + a)}, wob, r)};
    }
    case Mark::circle: {
        const double ru = uniform(r, 0.25, 0.42), rv = uniform(r, 0.25, 0.42), start = uniform(r, 0, 6.28);
        const double sweep = uniform(r, 5.6, 6.9); // not quite closed, or a little past
        Stroke s;
        for (int k = 0; k <= 24; ++k) {
            const double t = start + sweep * k / 24;
            s.push_back(in_box(b, 0.5 + ru * std::cos(t), 0.5 + rv * std::sin(t)));
        }
        return {wobble(s, wob * 0.4, r)};
    }
    case Mark::dot: {
        const double u = uniform(r, 0.15, 0.85), v = uniform(r, 0.15, 0.85), d = uniform(r, 0.03, 0.08);
        return {{in_box(b, u, v), in_box(b, u + d, v + d * 0.5), in_box(b, u - d * 0.3, v + d)}};
    }
    case Mark::stray: {
        // A slip of the pen from writing nearby: a short stroke crossing a corner of the box.
        const double v = uniform(r, -0.1, 1.1), len = uniform(r, 0.3, 0.6);
        const double u = uniform(r, -0.2, 0.6);
        return {wobble({in_box(b, u, v), in_box(b, u + len, v + uniform(r, -0.3, 0.3))}, wob, r)};
    }
    case Mark::scribble: {
        Stroke s;
        const int n = std::uniform_int_distribution<int>(8, 16)(r);
        for (int k = 0; k < n; ++k)
            s.push_back(in_box(b, uniform(r, 0.05, 0.95), uniform(r, 0.05, 0.95)));
        return {wobble(s, wob * 0.5, r)};
    }
    }
    return {};
}

Paper::Paper(const cv::Mat &bgr, const cv::Matx23d &to_px, std::mt19937 &r) : to_px_(to_px) {
    bgr.convertTo(page_, CV_32FC3, 1.0 / 255);
    px_per_pt_ = std::sqrt(std::abs(to_px(0, 0) * to_px(1, 1) - to_px(0, 1) * to_px(1, 0)));
    // The paper's tooth: fibres about 0.1 mm across, their heights spread evenly over 0-1.
    cv::Mat noise(page_.size(), CV_32F);
    cv::theRNG().state = r();
    cv::randu(noise, 0, 1);
    const double sigma = std::max(0.5, 0.1 / 25.4 * 72 * px_per_pt_ * 0.6);
    cv::GaussianBlur(noise, noise, cv::Size(), sigma);
    cv::Scalar mean, sd;
    cv::meanStdDev(noise, mean, sd);
    noise = (noise - mean[0]) / (sd[0] * 3.0) + 0.5;
    tooth_ = cv::max(cv::min(noise, 1.0), 0.0);
}

cv::Rect Paper::roi_of(const std::vector<Stroke> &strokes, double margin_px) const {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Stroke &s : strokes)
        for (const cv::Point2d &p : s) {
            const cv::Point2d q(to_px_(0, 0) * p.x + to_px_(0, 1) * p.y + to_px_(0, 2),
                                to_px_(1, 0) * p.x + to_px_(1, 1) * p.y + to_px_(1, 2));
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
    cv::Rect roi(cv::Point(static_cast<int>(x0 - margin_px), static_cast<int>(y0 - margin_px)),
                 cv::Point(static_cast<int>(x1 + margin_px) + 1, static_cast<int>(y1 + margin_px) + 1));
    return roi & cv::Rect(0, 0, page_.cols, page_.rows);
}

void Paper::stroke(const Stroke &s, const Hand &h, std::mt19937 &r) {
    if (s.size() < 2)
        return;
    const double width_px = h.width_mm / 25.4 * 72 * px_per_pt_;
    const cv::Rect roi = roi_of({s}, width_px * 2 + 2);
    if (roi.empty())
        return;
    // The stroke at 4× in a mask of its own: each piece as wide and as dark as the pressure there.
    const int k = 4;
    cv::Mat mask(roi.height * k, roi.width * k, CV_8U, cv::Scalar(0)), piece(mask.size(), CV_8U);
    double pressure = uniform(r, 0.75, 1.0);
    std::normal_distribution<double> drift(0, 0.06);
    auto at = [&](const cv::Point2d &p) {
        const double x = to_px_(0, 0) * p.x + to_px_(0, 1) * p.y + to_px_(0, 2) - roi.x;
        const double y = to_px_(1, 0) * p.x + to_px_(1, 1) * p.y + to_px_(1, 2) - roi.y;
        return cv::Point(static_cast<int>(std::lround(x * k * 16)),
                         static_cast<int>(std::lround(y * k * 16)));
    };
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        pressure = std::clamp(pressure + drift(r), 0.55, 1.0);
        const int thick = std::max(1, static_cast<int>(std::lround(width_px * k * (0.7 + 0.3 * pressure))));
        piece.setTo(0);
        cv::line(piece, at(s[i]), at(s[i + 1]), cv::Scalar(255 * (0.6 + 0.4 * pressure)), thick, cv::LINE_AA,
                 4);
        cv::max(mask, piece, mask);
    }
    cv::Mat alpha;
    cv::resize(mask, alpha, roi.size(), 0, 0, cv::INTER_AREA);
    alpha.convertTo(alpha, CV_32F, h.opacity / 255);
    cv::Vec3f ink(static_cast<float>(h.ink[0]), static_cast<float>(h.ink[1]), static_cast<float>(h.ink[2]));
    if (h.pencil) {
        // Graphite lies on the fibres that stand high enough: the harder the press, the deeper it reaches.
        cv::Mat caught = (tooth_(roi) - (1 - h.tooth)) / 0.18;
        caught = cv::max(cv::min(caught, 1.0), 0.0);
        alpha = alpha.mul(caught);
        const float g = static_cast<float>(h.grey / 255);
        ink = {g, g, g * 1.02f};
    }
    cv::Mat area = page_(roi);
    for (int y = 0; y < roi.height; ++y)
        for (int x = 0; x < roi.width; ++x) {
            const float a = alpha.at<float>(y, x);
            cv::Vec3f &p = area.at<cv::Vec3f>(y, x);
            for (int c = 0; c < 3; ++c)
                p[c] *= 1 - a * (1 - std::min(ink[c], 1.0f));
        }
}

void Paper::erase(const cv::Rect &roi, const cv::Mat &before, std::mt19937 &r) {
    // An eraser leaves a haze of what it lifted, smeared, with bits it missed.
    cv::Mat after = page_(roi).clone(), left(roi.size(), CV_32F);
    cv::theRNG().state = r();
    cv::randu(left, 0, 1);
    cv::GaussianBlur(left, left, cv::Size(), std::max(1.0, roi.width / 12.0));
    cv::normalize(left, left, 0, 1, cv::NORM_MINMAX);
    const double haze = uniform(r, 0.08, 0.3);
    cv::Mat keep = left * haze;
    cv::Mat bits(roi.size(), CV_32F);
    cv::randu(bits, 0, 1);
    cv::GaussianBlur(bits, bits, cv::Size(), 1.0);
    cv::threshold(bits, bits, uniform(r, 0.62, 0.7), 0.5, cv::THRESH_BINARY);
    keep = cv::max(keep, bits);
    std::vector<cv::Mat> b, a;
    cv::split(before, b);
    cv::split(after, a);
    for (int c = 0; c < 3; ++c)
        a[c] = b[c] + (a[c] - b[c]).mul(keep);
    cv::merge(a, after);
    cv::GaussianBlur(after, after, cv::Size(), 0.8);
    after.copyTo(page_(roi));
}

void Paper::mark(Mark m, const Pt &box, const Hand &hand, std::mt19937 &r) {
    const double width_pt = hand.width_mm / 25.4 * 72;
    std::vector<Stroke> strokes = mark_strokes(m, box, width_pt, r);
    if (strokes.empty())
        return;
    const cv::Rect roi = roi_of(strokes, width_pt * px_per_pt_ * 3 + 4);
    const cv::Mat before = m == Mark::erased ? page_(roi).clone() : cv::Mat();
    Hand h = hand;
    for (std::size_t i = 0; i < strokes.size(); ++i)
        stroke(strokes[i], h, r);
    if (m == Mark::erased && !roi.empty())
        erase(roi, before, r);
}

void Paper::write(const Pt &field, const Hand &hand, std::mt19937 &r) {
    // A few figures: each a small loop or hook about 60 % of the field's height.
    const int n = std::uniform_int_distribution<int>(2, 6)(r);
    const double h = field.height() * uniform(r, 0.45, 0.7), w = h * 0.6;
    double x = field.x0 + uniform(r, 4, 15);
    const double y = field.y0 + (field.height() - h) / 2;
    for (int i = 0; i < n && x + w < field.x1 - 2; ++i) {
        Stroke s;
        const int k = std::uniform_int_distribution<int>(4, 7)(r);
        for (int j = 0; j < k; ++j)
            s.push_back({x + uniform(r, 0, w), y + uniform(r, 0, h)});
        stroke(wobble(s, 0.3, r), hand, r);
        x += w * uniform(r, 1.1, 1.5);
    }
}

cv::Mat Paper::bgr() const {
    cv::Mat out;
    page_.convertTo(out, CV_8UC3, 255);
    return out;
}

} // namespace outside
