#include "outside_scans.h"

#include "outside_files.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace outside {
namespace {

double uniform(std::mt19937 &r, double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(r);
}
bool chance(std::mt19937 &r, double p) {
    return uniform(r, 0, 1) < p;
}
template <class T> const T &pick(std::mt19937 &r, const std::vector<T> &v) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(r)];
}
cv::Vec3d bgr_of(int red, int green, int blue) {
    return {blue / 255.0, green / 255.0, red / 255.0};
}

/// How a pupil marks: the hand, and the mark they mostly make.
struct Pupil {
    Hand hand;
    std::string name;
    Mark usual = Mark::fill;
};

Pupil pupil_of(ClassKind kind, std::mt19937 &r) {
    Pupil p;
    const bool pencil =
        kind == ClassKind::pencil_dark || kind == ClassKind::pencil_light ||
        ((kind == ClassKind::realistic || kind == ClassKind::ticks || kind == ClassKind::crosses) &&
         chance(r, 0.45));
    if (pencil) {
        const double grey = kind == ClassKind::pencil_dark    ? uniform(r, 120, 150)
                            : kind == ClassKind::pencil_light ? uniform(r, 155, 190)
                                                              : uniform(r, 120, 190);
        p.hand = {
            true, grey, {}, uniform(r, 0.5, 0.9), uniform(r, 0.9, 1.0), 0.92 - (grey - 120) / 70 * 0.22};
        p.name = grey <= 150 ? "pencil 120-150" : "pencil 155-190";
    } else {
        const std::vector<cv::Vec3d> inks = {bgr_of(35, 50, 150), bgr_of(25, 25, 30), bgr_of(80, 40, 140),
                                             bgr_of(20, 35, 110)};
        p.hand = {false, 0, pick(r, inks), uniform(r, 0.35, 0.7), uniform(r, 0.85, 0.97), 1};
        p.name = "pen";
    }
    if (kind == ClassKind::ticks)
        p.usual = Mark::tick;
    else if (kind == ClassKind::crosses)
        p.usual = Mark::cross;
    else if (kind == ClassKind::realistic) {
        const double u = uniform(r, 0, 1);
        p.usual = u < 0.72 ? Mark::fill : u < 0.87 ? Mark::tick : u < 0.96 ? Mark::cross : Mark::circle;
    }
    return p;
}

/// The mark a pupil makes in a box they mean: mostly their usual one.
Mark meant_mark(const Pupil &p, ClassKind kind, std::mt19937 &r) {
    if (kind != ClassKind::realistic)
        return p.usual;
    const double u = uniform(r, 0, 1);
    if (p.usual != Mark::fill)
        return u < 0.8 ? p.usual : Mark::fill;
    return u < 0.66   ? Mark::fill
           : u < 0.76 ? Mark::partial
           : u < 0.86 ? Mark::overflow
           : u < 0.91 ? Mark::tick
           : u < 0.95 ? Mark::cross
                      : Mark::scribble;
}

Hand teacher_pen(std::mt19937 &r) {
    const std::vector<cv::Vec3d> reds = {bgr_of(200, 30, 30), bgr_of(230, 70, 70), bgr_of(240, 90, 90),
                                         bgr_of(230, 120, 60), bgr_of(235, 100, 160)};
    return {false, 0, pick(r, reds), uniform(r, 0.5, 0.9), uniform(r, 0.85, 0.95), 1};
}

/// A row of a task: the boxes that answer one position (all of a task but an ordered one).
std::string row_of(const std::string &option) {
    const std::size_t colon = option.find(':');
    return colon == std::string::npos ? "" : option.substr(0, colon);
}

/// Fills one printed sheet: the pupil's number, every task's answer (right or not, sometimes
/// none, two, corrected), the writing in the open answers, the teacher's verdict on each.
SheetTruth fill(const PrintedSheet &sheet, int number, ClassKind kind, Paper &paper, std::mt19937 &r) {
    const Pupil pupil = pupil_of(kind, r);
    const bool realistic = kind == ClassKind::realistic;
    SheetTruth truth{sheet.variant, number, pupil.name, {}, {}};
    std::map<std::pair<int, std::string>, std::vector<std::size_t>> rows;
    for (std::size_t i = 0; i < sheet.boxes.size(); ++i) {
        truth.boxes.push_back({sheet.boxes[i].task, sheet.boxes[i].option, Mark::none, false});
        rows[{sheet.boxes[i].task, row_of(sheet.boxes[i].option)}].push_back(i);
    }
    // The pupil's number; 01-09 mostly with the 0 in the tens.
    for (const auto &[code, rect] : sheet.pupil_boxes) {
        const int column = code / 10, digit = code % 10;
        const bool tens_blank = number < 10 && column == 1 && chance(r, 0.3);
        if ((column == 1 ? number / 10 : number % 10) == digit && !tens_blank)
            paper.mark(realistic && pupil.usual != Mark::circle ? pupil.usual : Mark::fill, rect, pupil.hand,
                       r);
    }
    std::set<int> open_blank;
    for (const auto &[task, field] : sheet.write_in) {
        if (realistic && chance(r, 0.08))
            open_blank.insert(task);
        else
            paper.write(field, pupil.hand, r);
    }
    std::set<int> blank_tasks;
    for (auto &[where, boxes] : rows) {
        const int task = where.first;
        const std::vector<std::string> &key = sheet.key.at(task);
        const bool teacher =
            sheet.boxes[boxes[0]].option == "верно" || sheet.boxes[boxes[0]].option == "неверно";
        if (teacher) {
            // Every open answer judged, in red: a tick, a cross or a fill in the box of her verdict.
            const bool right = !open_blank.count(task) && chance(r, 0.55);
            const Hand red = teacher_pen(r);
            const double u = uniform(r, 0, 1);
            const Mark m = u < 0.55 ? Mark::tick : u < 0.8 ? Mark::cross : Mark::fill;
            for (std::size_t i : boxes) {
                truth.boxes[i].teacher = true;
                if ((sheet.boxes[i].option == "верно") == right) {
                    truth.boxes[i].mark = m;
                    paper.mark(m, sheet.boxes[i].rect, red, r);
                }
            }
            continue;
        }
        std::vector<std::size_t> keyed, others;
        for (std::size_t i : boxes)
            (std::find(key.begin(), key.end(), sheet.boxes[i].option) != key.end() ? keyed : others)
                .push_back(i);
        if (blank_tasks.count(task) || (!blank_tasks.count(-task) && chance(r, realistic ? 0.07 : 0.03))) {
            blank_tasks.insert(task);
            continue;
        }
        blank_tasks.insert(-task);
        std::vector<std::size_t> chosen = keyed;
        std::shuffle(others.begin(), others.end(), r);
        if (!chance(r, 0.6) && others.size() >= keyed.size())
            chosen.assign(others.begin(), others.begin() + static_cast<long>(keyed.size()));
        std::vector<std::size_t> rest;
        for (std::size_t i : boxes)
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                rest.push_back(i);
        std::shuffle(rest.begin(), rest.end(), r);
        if (realistic && keyed.size() == 1 && !rest.empty() && chance(r, 0.04)) {
            chosen.push_back(rest.back()); // a double mark
            rest.pop_back();
        }
        for (std::size_t i : chosen) {
            truth.boxes[i].mark = meant_mark(pupil, kind, r);
            paper.mark(truth.boxes[i].mark, sheet.boxes[i].rect, pupil.hand, r);
        }
        if (!realistic || rest.empty())
            continue;
        if (chance(r, 0.09)) { // a first answer taken back the way the sheet asks
            const std::size_t i = rest.back();
            rest.pop_back();
            truth.boxes[i].mark = pupil.hand.pencil ? Mark::erased : Mark::crossed_out;
            if (pupil.hand.pencil)
                paper.mark(Mark::erased, sheet.boxes[i].rect, pupil.hand, r);
            else
                paper.mark(Mark::crossed_out, sheet.boxes[i].rect, pupil.hand, r);
        }
        if (!rest.empty() && chance(r, 0.04)) {
            const std::size_t i = rest.back();
            truth.boxes[i].mark = chance(r, 0.5) ? Mark::dot : Mark::stray;
            paper.mark(truth.boxes[i].mark, sheet.boxes[i].rect, pupil.hand, r);
        }
    }
    return truth;
}

cv::Mat noisy(const cv::Mat &bgr, double sigma, std::mt19937 &r) {
    cv::Mat n(bgr.size(), CV_16SC(bgr.channels()));
    cv::theRNG().state = r();
    cv::randn(n, 0, sigma);
    cv::Mat out;
    cv::add(bgr, n, out, cv::noArray(), bgr.type());
    return out;
}

cv::Mat grey_of(const cv::Mat &bgr) {
    cv::Mat g;
    cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
    return g;
}

/// A flatbed scanner's copy: the page a little turned and shifted on the glass (the lid white
/// round it), the paper's own tint, the optics' blur, the sensor's noise.
cv::Mat flatbed(const cv::Mat &page, double max_turn, std::mt19937 &r) {
    cv::Mat tinted;
    cv::multiply(page, cv::Scalar(uniform(r, 0.93, 0.97), uniform(r, 0.96, 0.99), uniform(r, 0.97, 1.0)),
                 tinted);
    const double shift = page.cols / 210.0 * 3;
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(page.cols / 2.0f, page.rows / 2.0f),
                                           uniform(r, -max_turn, max_turn), 1.0);
    turn.at<double>(0, 2) += uniform(r, -shift, shift);
    turn.at<double>(1, 2) += uniform(r, -shift, shift);
    cv::Mat out;
    const double lid = uniform(r, 238, 250);
    cv::warpAffine(tinted, out, turn, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(lid, lid, lid));
    cv::GaussianBlur(out, out, cv::Size(), uniform(r, 0.5, 1.0));
    return noisy(out, uniform(r, 2, 5), r);
}

/// Dust on the glass and a streak along the feed: dark specks, a line down the page.
void dust_and_streak(cv::Mat &grey, std::mt19937 &r) {
    const int specks = std::uniform_int_distribution<int>(100, 600)(r);
    for (int i = 0; i < specks; ++i)
        cv::circle(grey,
                   {std::uniform_int_distribution<int>(0, grey.cols - 1)(r),
                    std::uniform_int_distribution<int>(0, grey.rows - 1)(r)},
                   std::uniform_int_distribution<int>(1, 2)(r), cv::Scalar(uniform(r, 20, 120)), cv::FILLED);
    const int x = std::uniform_int_distribution<int>(grey.cols / 10, grey.cols * 9 / 10)(r);
    const int w = std::uniform_int_distribution<int>(2, 7)(r);
    cv::Mat band = grey(cv::Rect(x, 0, w, grey.rows));
    const bool dark = chance(r, 0.6);
    band.convertTo(band, -1, dark ? uniform(r, 0.65, 0.9) : 1.0, dark ? 0 : uniform(r, 20, 50));
}

/// A phone's photo of the page lying on a desk: tilted up to 15°, turned, lit unevenly with a
/// shadow across, the desk round it, 2-3 megapixels of colour JPEG.
cv::Mat photo(const cv::Mat &page, bool dark_desk, std::mt19937 &r) {
    const std::vector<cv::Size> sensors = {{1536, 2048}, {1440, 1920}, {1296, 1728}};
    const cv::Size size = pick(r, sensors);
    cv::Mat desk(size, CV_32FC3);
    {
        cv::Mat grain(size, CV_32F);
        cv::theRNG().state = r();
        cv::randn(grain, 0, 1);
        cv::GaussianBlur(grain, grain, cv::Size(), 1, 25);
        const double base = dark_desk ? uniform(r, 25, 70) : uniform(r, 170, 215);
        const cv::Vec3d tone = dark_desk ? cv::Vec3d(0.7, 0.85, 1.0) : cv::Vec3d(0.92, 0.97, 1.0);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const double v = base + 12 * grain.at<float>(y, x) + 6 * std::sin(x * 0.02 + y * 0.001);
                desk.at<cv::Vec3f>(y, x) =
                    cv::Vec3f(static_cast<float>(v * tone[0]), static_cast<float>(v * tone[1]),
                              static_cast<float>(v * tone[2]));
            }
    }
    // The page in 3D, tilted about both axes and turned in its plane, seen by a pinhole camera.
    const double tilt = uniform(r, 0, 15) * CV_PI / 180, direction = uniform(r, 0, 2 * CV_PI);
    const double ax = tilt * std::cos(direction), ay = tilt * std::sin(direction);
    const double spin = uniform(r, -6, 6) * CV_PI / 180;
    const double f = 1.2 * size.height;
    std::vector<cv::Point2f> from = {{0, 0},
                                     {static_cast<float>(page.cols), 0},
                                     {static_cast<float>(page.cols), static_cast<float>(page.rows)},
                                     {0, static_cast<float>(page.rows)}};
    std::vector<cv::Point2f> to(4);
    for (double fill = uniform(r, 0.8, 0.9);; fill -= 0.03) {
        const double h = 1.0, w = h * page.cols / page.rows;
        const double depth = f * h / (fill * size.height);
        bool inside = true;
        for (int i = 0; i < 4; ++i) {
            double X = (from[static_cast<std::size_t>(i)].x / page.cols - 0.5) * w;
            double Y = (from[static_cast<std::size_t>(i)].y / page.rows - 0.5) * h;
            const double x1 = X * std::cos(spin) - Y * std::sin(spin),
                         y1 = X * std::sin(spin) + Y * std::cos(spin);
            const double y2 = y1 * std::cos(ax), z2 = y1 * std::sin(ax);
            const double x3 = x1 * std::cos(ay) + z2 * std::sin(ay),
                         z3 = -x1 * std::sin(ay) + z2 * std::cos(ay);
            const double Z = depth + z3;
            to[static_cast<std::size_t>(i)] = {static_cast<float>(size.width / 2.0 + f * x3 / Z),
                                               static_cast<float>(size.height / 2.0 + f * y2 / Z)};
            const cv::Point2f &p = to[static_cast<std::size_t>(i)];
            inside = inside && p.x > 8 && p.y > 8 && p.x < size.width - 8 && p.y < size.height - 8;
        }
        if (inside || fill < 0.5)
            break;
    }
    const cv::Mat h = cv::getPerspectiveTransform(from, to);
    cv::Mat page_f, seen, mask;
    page.convertTo(page_f, CV_32FC3);
    cv::warpPerspective(page_f, seen, h, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    cv::warpPerspective(cv::Mat(page.size(), CV_32F, cv::Scalar(1)), mask, h, size, cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat out(size, CV_32FC3);
    // Light falling off across the frame, a shadow (the phone, a hand) over a part of it.
    const double gx = uniform(r, -0.25, 0.25), gy = uniform(r, -0.25, 0.25);
    cv::Mat shadow(size, CV_32F, cv::Scalar(0));
    {
        const int cx = std::uniform_int_distribution<int>(0, size.width)(r);
        const int cy = std::uniform_int_distribution<int>(0, size.height)(r);
        cv::ellipse(shadow, {cx, cy}, {size.width / 3, size.height / 4}, uniform(r, 0, 180), 0, 360,
                    cv::Scalar(1), cv::FILLED);
        cv::GaussianBlur(shadow, shadow, cv::Size(), size.width / 25.0);
    }
    const double depth_of_shadow = uniform(r, 0.2, 0.45);
    const cv::Vec3f cast(static_cast<float>(uniform(r, 0.82, 0.92)),
                         static_cast<float>(uniform(r, 0.93, 0.98)), 1.0f);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const float m = mask.at<float>(y, x);
            const cv::Vec3f v = seen.at<cv::Vec3f>(y, x) * m + desk.at<cv::Vec3f>(y, x) * (1 - m);
            const double light =
                (0.88 + gx * (x / double(size.width) - 0.5) + gy * (y / double(size.height) - 0.5)) *
                (1 - depth_of_shadow * shadow.at<float>(y, x));
            out.at<cv::Vec3f>(y, x) =
                cv::Vec3f(v[0] * cast[0], v[1] * cast[1], v[2] * cast[2]) * static_cast<float>(light);
        }
    cv::GaussianBlur(out, out, cv::Size(), uniform(r, 0.6, 1.2));
    cv::Mat bytes;
    out.convertTo(bytes, CV_8UC3);
    return noisy(bytes, uniform(r, 3, 6), r);
}

/// 1-bit as a fax sends it: a fixed threshold, or the greys dithered (error diffusion).
cv::Mat one_bit(const cv::Mat &grey, bool dither, std::mt19937 &r) {
    cv::Mat out;
    if (!dither) {
        cv::threshold(grey, out, uniform(r, 135, 175), 255, cv::THRESH_BINARY);
        return out;
    }
    cv::Mat f;
    grey.convertTo(f, CV_32F);
    for (int y = 0; y < f.rows; ++y)
        for (int x = 0; x < f.cols; ++x) {
            float &p = f.at<float>(y, x);
            const float q = p < 128 ? 0.0f : 255.0f, e = p - q;
            p = q;
            if (x + 1 < f.cols)
                f.at<float>(y, x + 1) += e * 7 / 16;
            if (y + 1 < f.rows) {
                if (x > 0)
                    f.at<float>(y + 1, x - 1) += e * 3 / 16;
                f.at<float>(y + 1, x) += e * 5 / 16;
                if (x + 1 < f.cols)
                    f.at<float>(y + 1, x + 1) += e * 1 / 16;
            }
        }
    f.convertTo(out, CV_8U);
    return out;
}

std::string encoded(const cv::Mat &img, const std::string &ext, int quality = 85) {
    std::vector<unsigned char> b;
    cv::imencode(ext, img, b, {cv::IMWRITE_JPEG_QUALITY, quality});
    return {b.begin(), b.end()};
}

double dpi_of(Route route) {
    switch (route) {
    case Route::fax:
    case Route::phone_dark:
    case Route::phone_light:
    case Route::tiff_pile:
        return 200;
    default:
        return 300;
    }
}

} // namespace

const char *route_name(Route r) {
    switch (r) {
    case Route::clean:
        return "clean";
    case Route::flatbed:
        return "flatbed";
    case Route::print_scan:
        return "print_scan";
    case Route::pdf:
        return "pdf";
    case Route::phone_dark:
        return "phone_dark_desk";
    case Route::phone_light:
        return "phone_light_desk";
    case Route::fax:
        return "fax";
    case Route::tiff_pile:
        return "tiff_pile";
    }
    return "?";
}

std::vector<ScanFile> make_scans(const PrintedClass &printed, Route route, ClassKind kind, int sheets,
                                 unsigned seed) {
    std::mt19937 r(seed * 7919u + static_cast<unsigned>(route) * 104729u +
                   static_cast<unsigned>(kind) * 613u);
    const double dpi = dpi_of(route);
    std::vector<ScanFile> files;
    std::vector<cv::Mat> pile;
    ScanFile pending;
    const int per_file = route == Route::pdf ? 4 : route == Route::tiff_pile ? 3 : 1;
    for (int i = 0; i < sheets; ++i) {
        const int variant = 1 + i % static_cast<int>(printed.sheets().size());
        cv::Mat page = printed.page(variant, dpi);
        cv::Matx23d to_px(dpi / 72, 0, 0, 0, dpi / 72, 0);
        if (route == Route::print_scan) {
            // The printer's copy: scaled to fit, a little turned and off centre, toner spread.
            const double s = uniform(r, 0.97, 1.01);
            cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(page.cols / 2.0f, page.rows / 2.0f),
                                                uniform(r, -0.6, 0.6), s);
            m.at<double>(0, 2) += uniform(r, -1, 1) * dpi / 25.4 * 2;
            m.at<double>(1, 2) += uniform(r, -1, 1) * dpi / 25.4 * 2;
            cv::Mat printed_page;
            cv::warpAffine(page, printed_page, m, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar(255, 255, 255));
            cv::erode(printed_page, printed_page, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2, 2}));
            page = printed_page;
            const cv::Matx33d a(m.at<double>(0, 0), m.at<double>(0, 1), m.at<double>(0, 2),
                                m.at<double>(1, 0), m.at<double>(1, 1), m.at<double>(1, 2), 0, 0, 1);
            const cv::Matx33d b(dpi / 72, 0, 0, 0, dpi / 72, 0, 0, 0, 1);
            const cv::Matx33d ab = a * b;
            to_px = cv::Matx23d(ab(0, 0), ab(0, 1), ab(0, 2), ab(1, 0), ab(1, 1), ab(1, 2));
        }
        // The same class on every route: the sheets' filling draws from a stream of its own.
        std::mt19937 hand(seed * 7919u + static_cast<unsigned>(kind) * 613u + static_cast<unsigned>(i) * 31u);
        Paper paper(page, to_px, hand);
        SheetTruth truth =
            fill(printed.sheets()[static_cast<std::size_t>(variant - 1)], i + 1, kind, paper, hand);
        const cv::Mat marked = paper.bgr();
        pending.pages.push_back(truth);
        switch (route) {
        case Route::clean:
            pending.bytes = encoded(grey_of(marked), ".png");
            break;
        case Route::flatbed: {
            const cv::Mat scan = flatbed(marked, 2, r);
            pending.bytes = chance(r, 0.5) ? encoded(scan, ".jpg", 85) : encoded(grey_of(scan), ".png");
            break;
        }
        case Route::print_scan: {
            cv::Mat scan = grey_of(flatbed(marked, 1.5, r));
            dust_and_streak(scan, r);
            pending.bytes = chance(r, 0.5) ? encoded(scan, ".png") : encoded(scan, ".jpg", 85);
            break;
        }
        case Route::pdf: {
            cv::Mat scan = flatbed(marked, 1.5, r);
            if (!chance(r, 0.3))
                scan = grey_of(scan);
            cv::Mat small;
            cv::resize(scan, small, cv::Size(), 2.0 / 3, 2.0 / 3, cv::INTER_AREA); // a 200-dpi scan
            pile.push_back(small);
            break;
        }
        case Route::phone_dark:
        case Route::phone_light:
            pending.bytes = encoded(photo(marked, route == Route::phone_dark, r), ".jpg",
                                    std::uniform_int_distribution<int>(80, 92)(r));
            break;
        case Route::fax: {
            cv::Mat scan = grey_of(flatbed(marked, 1, r));
            const bool dither = chance(r, 0.4);
            pending.pages.back().how = dither ? "dithered" : "threshold";
            pending.bytes = tiff_of({one_bit(scan, dither, r)}, dpi, true);
            break;
        }
        case Route::tiff_pile:
            pile.push_back(grey_of(flatbed(marked, 1.5, r)));
            break;
        }
        if (static_cast<int>(pending.pages.size()) == per_file || i + 1 == sheets) {
            if (route == Route::pdf)
                pending.bytes = pdf_of_jpegs(pile, 200, std::uniform_int_distribution<int>(75, 90)(r));
            else if (route == Route::tiff_pile)
                pending.bytes = tiff_of(pile, dpi, false);
            pile.clear();
            files.push_back(std::move(pending));
            pending = {};
        }
    }
    return files;
}

} // namespace outside
