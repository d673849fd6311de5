#include "scan_maker.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace varitask::testing {
namespace {

// The range is half-open and needs a <= b, so callers that work out their bounds from a box must
// keep them in order.
double uniform(std::mt19937 &r, double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(r);
}

/// A pencil's fill of a rectangle: wobbly edges, not quite even.
void fill_wobbly(QPainter &p, QRectF area, int grey, std::mt19937 &r) {
    // The outline runs clockwise from the top left, each point moved by up to half a point on both
    // axes. With 6 steps a side it has 24 points.
    QPainterPath path;
    const int steps = 6;
    auto jitter = [&] { return uniform(r, -0.5, 0.5); };
    path.moveTo(area.left() + jitter(), area.top() + jitter());
    for (int i = 1; i <= steps; ++i)
        path.lineTo(area.left() + area.width() * i / steps + jitter(), area.top() + jitter());
    for (int i = 1; i <= steps; ++i)
        path.lineTo(area.right() + jitter(), area.top() + area.height() * i / steps + jitter());
    // The bottom starts one step in, because the right side has already placed the corner. The
    // left side below stops at step 1 and leaves the last stretch to closeSubpath.
    for (int i = steps - 1; i >= 0; --i)
        path.lineTo(area.left() + area.width() * i / steps + jitter(), area.bottom() + jitter());
    for (int i = steps - 1; i >= 1; --i)
        path.lineTo(area.left() + jitter(), area.top() + area.height() * i / steps + jitter());
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(grey, grey, grey));
    p.drawPath(path);
    // Strokes of the pencil: a few lighter lines across the fill.
    QPen stroke(QColor(std::min(255, grey + 40), std::min(255, grey + 40), std::min(255, grey + 40)));
    // The stroke colour is 40 levels lighter than the fill, capped at white: a fill of 232 would
    // otherwise give 272, outside the range of QColor.
    stroke.setWidthF(0.3);
    p.setPen(stroke);
    for (int i = 0; i < 3; ++i) {
        double y = uniform(r, area.top(), area.bottom());
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y + uniform(r, -1, 1)));
    }
}

QColor grey_of(int level) {
    return QColor(level, level, level);
}

/// A pencil's fill with the paper's tooth: graphite at the pencil's grey (a little uneven), a
/// share of the grain left white, in grains a quarter of a point across.
void fill_pencil(QPainter &p, QRectF area, int grey, std::mt19937 &r) {
    QImage grain(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < grain.height(); ++y)
        for (int x = 0; x < grain.width(); ++x) {
            int level = uniform(r, 0, 1) < 0.15
                            ? static_cast<int>(uniform(r, 225, 255))
                            : std::clamp(static_cast<int>(grey + uniform(r, -18, 18)), 0, 255);
            grain.setPixel(x, y, qRgb(level, level, level));
        }
    QBrush brush(grain);
    brush.setTransform(QTransform::fromScale(0.25, 0.25));
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    QPainterPath path;
    path.addRoundedRect(area, 1, 1);
    p.drawPath(path);
}

/// Two strokes from near one corner to near the opposite one.
void draw_cross(QPainter &p, const QRectF &box, int grey, double width, std::mt19937 &r) {
    QPen pen(grey_of(grey));
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // A fill drawn just before leaves its brush on the painter, and drawPath would then fill the
    // area between each bowed stroke and its chord.
    p.setBrush(Qt::NoBrush);
    // The signs sx and sy point from the corner into the box, so an end lies between 0.5 outside
    // and 2.5 inside on each axis.
    auto near = [&](QPointF corner, double sx, double sy) {
        return corner + QPointF(sx * uniform(r, -0.5, 2.5), sy * uniform(r, -0.5, 2.5));
    };
    auto stroke = [&](QPointF from, QPointF to) {
        QPainterPath path(from);
        // This is the control point of the curve, not a point on it: moved by 0.8, it bows the
        // middle of the stroke by 0.4.
        const QPointF mid = (from + to) / 2 + QPointF(uniform(r, -0.8, 0.8), uniform(r, -0.8, 0.8));
        path.quadTo(mid, to);
        p.drawPath(path);
    };
    stroke(near(box.topLeft(), 1, 1), near(box.bottomRight(), -1, -1));
    stroke(near(box.topRight(), -1, 1), near(box.bottomLeft(), 1, -1));
}

void draw_mark(QPainter &p, const Mark &m, std::mt19937 &r) {
    const QRectF box(m.box.x0, m.box.y0, m.box.width(), m.box.height());
    auto grey = [&](double from, double to) {
        return m.grey >= 0 ? m.grey : static_cast<int>(uniform(r, from, to));
    };
    switch (m.style) {
    case MarkStyle::none:
        return;
    case MarkStyle::full:
        fill_wobbly(p, box.adjusted(uniform(r, 0, 1), uniform(r, 0, 1), -uniform(r, 0, 1), -uniform(r, 0, 1)),
                    static_cast<int>(uniform(r, 25, 80)), r);
        return;
    case MarkStyle::partial: {
        // Half of the box or more, from one of its sides.
        double share = uniform(r, 0.58, 0.9);
        QRectF part = box;
        switch (std::uniform_int_distribution<int>(0, 3)(r)) {
        case 0:
            part.setWidth(box.width() * share);
            break;
        case 1:
            part.setLeft(box.right() - box.width() * share);
            break;
        case 2:
            part.setHeight(box.height() * share);
            break;
        default:
            part.setTop(box.bottom() - box.height() * share);
        }
        fill_wobbly(p, part.adjusted(0.5, 0.5, -0.5, -0.5), static_cast<int>(uniform(r, 25, 80)), r);
        return;
    }
    case MarkStyle::overflowing:
        fill_wobbly(
            p, box.adjusted(-uniform(r, 0.5, 3), -uniform(r, 0.5, 3), uniform(r, 0.5, 3), uniform(r, 0.5, 3)),
            static_cast<int>(uniform(r, 20, 70)), r);
        return;
    case MarkStyle::light:
        fill_wobbly(p, box.adjusted(0.6, 0.6, -0.6, -0.6), grey(150, 205), r);
        return;
    case MarkStyle::crossed:
        // Pen or pencil; its ends anywhere near the corners, the strokes a little bowed.
        draw_cross(p, box, uniform(r, 0, 1) < 0.5 ? grey(20, 60) : grey(60, 120),
                   m.width > 0 ? m.width : uniform(r, 0.7, 2.2), r);
        return;
    case MarkStyle::pencil: {
        const double keep = uniform(r, 0.8, 0.95), w = box.width() * keep,
                     h = box.height() * uniform(r, 0.8, 0.95);
        const QPointF at(box.left() + uniform(r, 0, box.width() - w),
                         box.top() + uniform(r, 0, box.height() - h));
        fill_pencil(p, QRectF(at, QSizeF(w, h)), grey(120, 195), r);
        return;
    }
    case MarkStyle::tick: {
        QPen pen(grey_of(grey(20, 110)));
        pen.setWidthF(uniform(r, 0.8, 2.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double w = box.width(), h = box.height();
        const QPointF points[] = {
            {box.left() + w * uniform(r, 0.1, 0.3), box.top() + h * uniform(r, 0.4, 0.6)},
            {box.left() + w * uniform(r, 0.35, 0.5), box.bottom() - h * uniform(r, 0.05, 0.2)},
            {box.right() - w * uniform(r, -0.1, 0.15), box.top() + h * uniform(r, -0.1, 0.15)}};
        p.drawPolyline(points, 3);
        return;
    }
    case MarkStyle::scribble: {
        // Back and forth across the box until it is covered.
        QPen pen(grey_of(grey(30, 100)));
        pen.setWidthF(uniform(r, 1.2, 2.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        const QRectF area = box.adjusted(uniform(r, 0.5, 1.5), uniform(r, 0.5, 1.5), -uniform(r, 0.5, 1.5),
                                         -uniform(r, 0.5, 1.5));
        const int strokes = std::uniform_int_distribution<int>(6, 9)(r);
        path.moveTo(area.left(), area.top());
        for (int i = 1; i <= strokes; ++i)
            path.lineTo(i % 2 == 1 ? area.right() + uniform(r, -0.5, 0.5)
                                   : area.left() + uniform(r, -0.5, 0.5),
                        area.top() + area.height() * i / strokes + uniform(r, -0.4, 0.4));
        p.drawPath(path);
        return;
    }
    case MarkStyle::circle: {
        const double d = box.width() * uniform(r, 0.6, 0.95);
        p.setPen(Qt::NoPen);
        p.setBrush(grey_of(static_cast<int>(uniform(r, 25, 90))));
        p.drawEllipse(box.center() + QPointF(uniform(r, -1, 1), uniform(r, -1, 1)), d / 2,
                      d / 2 * uniform(r, 0.85, 1.1));
        return;
    }
    case MarkStyle::dot: {
        const double d = box.width() * uniform(r, 0.25, 0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(grey_of(static_cast<int>(uniform(r, 20, 80))));
        p.drawEllipse(box.center() + QPointF(uniform(r, -2, 2), uniform(r, -2, 2)), d / 2, d / 2);
        return;
    }
    case MarkStyle::cancelled:
        // A pencil fill, then a pen's cross over it: the answer taken back.
        fill_wobbly(p, box.adjusted(uniform(r, 0, 1), uniform(r, 0, 1), -uniform(r, 0, 1), -uniform(r, 0, 1)),
                    grey(100, 150), r);
        draw_cross(p, box, static_cast<int>(uniform(r, 5, 30)), uniform(r, 1.2, 2.0), r);
        return;
    case MarkStyle::erased: {
        // What an eraser leaves: a faint grey and a few specks of graphite.
        fill_wobbly(p, box.adjusted(0.6, 0.6, -0.6, -0.6), grey(220, 235), r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 120, 120));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(uniform(r, box.left() + 2, box.right() - 2),
                                  uniform(r, box.top() + 2, box.bottom() - 2)),
                          0.3, 0.3);
        return;
    }
    }
}

} // namespace

const char *style_name(MarkStyle style) {
    switch (style) {
    case MarkStyle::none:
        return "none";
    case MarkStyle::full:
        return "full";
    case MarkStyle::partial:
        return "partial";
    case MarkStyle::overflowing:
        return "overflowing";
    case MarkStyle::light:
        return "light";
    case MarkStyle::crossed:
        return "crossed";
    case MarkStyle::erased:
        return "erased";
    case MarkStyle::tick:
        return "tick";
    case MarkStyle::scribble:
        return "scribble";
    case MarkStyle::circle:
        return "circle";
    case MarkStyle::dot:
        return "dot";
    case MarkStyle::cancelled:
        return "cancelled";
    case MarkStyle::pencil:
        return "pencil";
    }
    return "?";
}

bool clear_style(MarkStyle style) {
    return style == MarkStyle::none || style == MarkStyle::full || style == MarkStyle::partial ||
           style == MarkStyle::overflowing || style == MarkStyle::pencil;
}

std::string truth_of(MarkStyle style) {
    switch (style) {
    case MarkStyle::none:
        return "blank";
    case MarkStyle::full:
    case MarkStyle::partial:
    case MarkStyle::overflowing:
    case MarkStyle::pencil:
        return "ticked";
    case MarkStyle::erased:
    case MarkStyle::cancelled:
        return "blank|flagged";
    default:
        return "ticked|flagged";
    }
}

std::string Distortion::name() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%gdpi rot%g scale%g shift%g,%g turn%d blur%g light%g noise%g jpeg%d%s%s", dpi,
                  rotation_deg, scale, shift_x_mm, shift_y_mm, turn, blur, uneven, noise, jpeg_quality,
                  salt > 0 ? (" salt" + std::to_string(salt)).c_str() : "", fax ? " fax" : "");
    std::string out = text;
    if (surround >= 0)
        out += " desk" + std::to_string(surround);
    if (keystone_deg != 0)
        out += " keystone" + std::to_string(static_cast<int>(keystone_deg));
    return out;
}

cv::Mat make_scan(const SheetLayout &layout, const std::vector<Mark> &marks, const Distortion &d,
                  std::mt19937 &random) {
    const double px = d.dpi / 72;
    const int w = static_cast<int>(std::lround(layout.width_pt * px)),
              h = static_cast<int>(std::lround(layout.height_pt * px));
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.scale(px, px);
        draw_answer_sheet(painter, layout);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const Mark &m : marks)
            draw_mark(painter, m, random);
    }
    QImage grey_image = page.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat grey(grey_image.height(), grey_image.width(), CV_8UC1, grey_image.bits(),
                 static_cast<std::size_t>(grey_image.bytesPerLine()));
    grey = grey.clone();

    // The page on the glass: skewed, scaled and shifted about its centre.
    cv::Mat affine = cv::getRotationMatrix2D(
        cv::Point2f(static_cast<float>(w) / 2, static_cast<float>(h) / 2), d.rotation_deg, d.scale);
    affine.at<double>(0, 2) += d.shift_x_mm / 25.4 * d.dpi;
    affine.at<double>(1, 2) += d.shift_y_mm / 25.4 * d.dpi;
    // The image holds the whole turned page, as a photo does (a glass of the page's size would
    // cut its corners off).
    std::vector<cv::Point2d> corners{{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}}, moved;
    cv::transform(corners, moved, affine);
    double x0 = 0, y0 = 0, x1 = w, y1 = h;
    for (const cv::Point2d &c : moved) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    // On a desk the page lies with the desk around it.
    const double around = d.surround >= 0 ? 0.08 * std::max(w, h) : 0;
    affine.at<double>(0, 2) += around - x0;
    affine.at<double>(1, 2) += around - y0;
    const int outside = d.surround >= 0 ? d.surround : 255;
    cv::Mat placed;
    cv::warpAffine(grey, placed, affine,
                   cv::Size(static_cast<int>(std::ceil(x1 - x0 + 2 * around)),
                            static_cast<int>(std::ceil(y1 - y0 + 2 * around))),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(outside));
    if (d.surround >= 0) {
        // The desk is not quite even either.
        cv::Mat grain(placed.size(), CV_8UC1);
        cv::randn(grain, 0, 6);
        cv::Mat desk = placed == outside;
        cv::add(placed, grain, placed, desk);
    }
    if (d.keystone_deg != 0) {
        // The page's plane turned about its middle line, seen from a phone one and a half page
        // heights above: the far edge shorter, the page shorter too.
        const double t = d.keystone_deg * CV_PI / 180, pw = placed.cols, ph = placed.rows;
        const double far = (1.5 - 0.5 * std::sin(t)) / (1.5 + 0.5 * std::sin(t)), squeeze = std::cos(t);
        const float inset = static_cast<float>(pw * (1 - far) / 2),
                    top = static_cast<float>(ph * (1 - squeeze) / 2);
        const std::vector<cv::Point2f> from{{0, 0}, {float(pw), 0}, {float(pw), float(ph)}, {0, float(ph)}};
        const std::vector<cv::Point2f> to{{inset, top},
                                          {float(pw) - inset, top},
                                          {float(pw), float(ph) - top / 4},
                                          {0, float(ph) - top / 4}};
        cv::warpPerspective(placed, placed, cv::getPerspectiveTransform(from, to), placed.size(),
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(outside));
    }
    if (d.turn == 90)
        cv::rotate(placed, placed, cv::ROTATE_90_CLOCKWISE);
    else if (d.turn == 180)
        cv::rotate(placed, placed, cv::ROTATE_180);
    else if (d.turn == 270)
        cv::rotate(placed, placed, cv::ROTATE_90_COUNTERCLOCKWISE);
    if (d.blur > 0)
        cv::GaussianBlur(placed, placed, cv::Size(), d.blur);
    cv::Mat page_f;
    placed.convertTo(page_f, CV_32F);
    if (d.uneven > 0) {
        // Light falling off towards one corner, as under a lamp.
        cv::Mat light(page_f.size(), CV_32F);
        const double ax = uniform(random, 0.3, 0.7);
        for (int y = 0; y < light.rows; ++y)
            for (int x = 0; x < light.cols; ++x)
                light.at<float>(y, x) =
                    static_cast<float>(1 - d.uneven * (ax * x / light.cols + (1 - ax) * y / light.rows));
        page_f = page_f.mul(light);
    }
    if (d.noise > 0) {
        cv::Mat noise(page_f.size(), CV_32F);
        cv::randn(noise, 0, d.noise);
        page_f += noise;
    }
    cv::Mat out;
    page_f.convertTo(out, CV_8U);
    if (d.salt > 0) {
        std::uniform_real_distribution<double> u(0, 1);
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.cols; ++x) {
                const double v = u(random);
                if (v < d.salt / 2)
                    out.at<std::uint8_t>(y, x) = 0;
                else if (v < d.salt)
                    out.at<std::uint8_t>(y, x) = 255;
            }
    }
    if (d.fax) {
        // Black and white by error diffusion, as a fax machine's halftone mode sends a grey.
        cv::Mat level;
        out.convertTo(level, CV_32F);
        for (int y = 0; y < level.rows; ++y)
            for (int x = 0; x < level.cols; ++x) {
                const float old = level.at<float>(y, x), now = old < 128 ? 0.f : 255.f, err = old - now;
                level.at<float>(y, x) = now;
                if (x + 1 < level.cols)
                    level.at<float>(y, x + 1) += err * 7 / 16;
                if (y + 1 < level.rows) {
                    if (x > 0)
                        level.at<float>(y + 1, x - 1) += err * 3 / 16;
                    level.at<float>(y + 1, x) += err * 5 / 16;
                    if (x + 1 < level.cols)
                        level.at<float>(y + 1, x + 1) += err * 1 / 16;
                }
            }
        level.convertTo(out, CV_8U);
    }
    if (d.jpeg_quality > 0) {
        std::vector<std::uint8_t> bytes;
        cv::imencode(".jpg", out, bytes, {cv::IMWRITE_JPEG_QUALITY, d.jpeg_quality});
        out = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
    }
    return out;
}

// PNG keeps the pixels exactly. With a JPEG quality set, a scan from make_scan has already been
// compressed once and is compressed again here.
std::string encode_scan(const cv::Mat &grey, const Distortion &d) {
    std::vector<std::uint8_t> bytes;
    if (d.jpeg_quality > 0)
        cv::imencode(".jpg", grey, bytes, {cv::IMWRITE_JPEG_QUALITY, d.jpeg_quality});
    else
        cv::imencode(".png", grey, bytes);
    return std::string(bytes.begin(), bytes.end());
}

FilledSheet fill_sheet(const SheetLayout &layout, std::mt19937 &random,
                       const std::vector<MarkStyle> &styles_given, double right_share, double unclear_share,
                       const std::vector<MarkStyle> &unclear, int pencil, double double_share,
                       double blank_share) {
    FilledSheet f;
    std::vector<MarkStyle> styles = styles_given;
    if (pencil >= 0)
        for (MarkStyle &s : styles)
            if (s == MarkStyle::full || s == MarkStyle::partial || s == MarkStyle::overflowing)
                s = MarkStyle::pencil;
    const int grey = pencil;
    f.truth.assign(layout.boxes.size() + layout.pupil_boxes.size(), MarkStyle::none);
    auto style = [&] {
        if (unclear_share > 0 && uniform(random, 0, 1) < unclear_share)
            return unclear[std::uniform_int_distribution<std::size_t>(0, unclear.size() - 1)(random)];
        return styles[std::uniform_int_distribution<std::size_t>(0, styles.size() - 1)(random)];
    };
    auto mark = [&](std::size_t index, const RectPt &box) {
        MarkStyle s = style();
        f.truth[index] = s;
        f.marks.push_back({box, s, s == MarkStyle::erased ? -1 : grey});
    };
    // Each row of boxes (a task, or a position of an ordered task): one box, right or not.
    std::map<std::string, std::vector<std::size_t>> rows;
    for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
        const SheetBox &b = layout.boxes[i];
        std::string row =
            std::to_string(b.task) + (b.option.size() > 2 && b.option[1] == ':' ? b.option.substr(0, 1) : "");
        rows[row].push_back(i);
    }
    for (const auto &[row, boxes] : rows) {
        const int task = layout.boxes[boxes.front()].task;
        const std::vector<std::string> &key = layout.key.at(task);
        std::vector<std::size_t> right, wrong;
        for (std::size_t i : boxes)
            (std::find(key.begin(), key.end(), layout.boxes[i].option) != key.end() ? right : wrong)
                .push_back(i);
        // The teacher judges every open answer, one left blank too (it is wrong); a pupil's row
        // left blank has no mark.
        const bool teacher =
            layout.boxes[boxes.front()].option == "верно" || layout.boxes[boxes.front()].option == "неверно";
        const bool left_blank = blank_share > 0 && uniform(random, 0, 1) < blank_share;
        if (left_blank && !teacher)
            continue;
        const bool choose_right = (uniform(random, 0, 1) < right_share && !left_blank) || wrong.empty();
        std::vector<std::size_t> chosen = right;
        if (!choose_right)
            chosen = {wrong[std::uniform_int_distribution<std::size_t>(0, wrong.size() - 1)(random)]};
        const std::string &option = layout.boxes[chosen[0]].option;
        if (double_share > 0 && chosen.size() == 1 && right.size() == 1 && option != "верно" &&
            option != "неверно" && uniform(random, 0, 1) < double_share) {
            // Two boxes of a one-answer row marked alike.
            std::vector<std::size_t> others;
            for (std::size_t j : boxes)
                if (j != chosen[0])
                    others.push_back(j);
            const std::size_t j =
                others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(random)];
            mark(chosen[0], layout.boxes[chosen[0]].rect);
            f.truth[j] = f.truth[chosen[0]];
            f.marks.push_back(
                {layout.boxes[j].rect, f.truth[j], f.truth[j] == MarkStyle::erased ? -1 : grey});
            continue;
        }
        for (std::size_t i : chosen) {
            mark(i, layout.boxes[i].rect);
            if (f.truth[i] != MarkStyle::erased && f.truth[i] != MarkStyle::cancelled)
                continue;
            // An answer rubbed out or crossed out is an answer changed: another box of the row
            // gets a clear mark.
            std::vector<std::size_t> others;
            for (std::size_t j : boxes)
                if (f.truth[j] == MarkStyle::none &&
                    std::find(chosen.begin(), chosen.end(), j) == chosen.end())
                    others.push_back(j);
            if (others.empty())
                continue;
            std::size_t j = others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(random)];
            MarkStyle s = styles[std::uniform_int_distribution<std::size_t>(0, styles.size() - 1)(random)];
            f.truth[j] = s;
            f.marks.push_back({layout.boxes[j].rect, s, grey});
        }
    }
    f.pupil = std::uniform_int_distribution<int>(1, 35)(random);
    for (std::size_t i = 0; i < layout.pupil_boxes.size(); ++i) {
        const PupilBox &b = layout.pupil_boxes[i];
        if (b.digit == (b.column == 1 ? f.pupil / 10 : f.pupil % 10)) {
            MarkStyle s = styles[std::uniform_int_distribution<std::size_t>(0, styles.size() - 1)(random)];
            f.truth[layout.boxes.size() + i] = s;
            f.marks.push_back({b.rect, s, grey});
        }
    }
    return f;
}

} // namespace varitask::testing
