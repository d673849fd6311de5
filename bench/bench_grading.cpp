// Grading: how fast a page is read (one core, the decoding of its file included) and how well, on
// sets of filled sheets from the scan maker with their truth beside them. Each set reports:
//   pages_per_s       pages read a second on one core
//   wrong_variant     pages taken for another variant
//   refused           pages not recognised as a sheet
//   clear_right_pct   clear marks (full, half or more, overflowing) and blanks read as they are
//   clear_silent      of them, read wrong and not flagged
//   unclear_ok_pct    the other marks (light, crossed, erased; in the last set also tick marks,
//                     scribbles, circles, dots, fills crossed out) read as their truth or flagged
//   unclear_silent_pct of them, read wrong and not flagged
//   exact_pct         sheets not flagged whose grade is exactly right
//   flagged_pct       sheets the teacher has to look at
//   kb_per_scan       the mean size of a scan file (what the content hash reads)
// BENCH_GRADING_SEED=N draws other sheets than the usual ones (the decisions were drawn from the
// usual ones); BENCH_GRADING_MEASURES prints every marked box's measures and reading.
//
// The sets by hand and by route (BM_hand/..., BM_class/...) report what the teacher sees:
//   identified_pct    pages read as a sheet of the series (never another variant: wrong_variant)
//   wrong_pupil       sheets whose pupil number was read, not flagged, and is wrong
//   silent_pct        of the marked boxes, boxes read wrong in a task that is not flagged
//   flagged_pct       sheets the teacher has to look at
//   unjudged_pct      of them, sheets flagged only for open answers the teacher left unjudged
//                     (the class leaves a share of rows blank, the teacher's верно/неверно too)
//   pages_per_s       pages read a second on one core
// A hand: pen; pencil at one pressure (grey 120, 150, 175, 195 of 255, paper tooth); tick marks;
// crosses. A class: 55 % pen pupils, 45 % pencil ones (one pressure each, grey 120-190), a share of
// tick marks, crosses, scribbles and erasures among the fills, some double marks and tasks left
// blank. A route: what the page went through (clean, flatbed, print-then-scan, a PDF of scans,
// a phone photo on a dark or a light desk with keystone to 15°, a 1-bit fax).
#include "../tests/grading/scan_files.h"
#include "../tests/grading/scan_maker.h"
#include "../tests/grading/series_fixture.h"
#include "core/refused.h"
#include "grading/grading.h"
#include "grading/recognise.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace varitask::testing {
namespace {

struct Made {
    std::string bytes;
    int variant = 0;
    FilledSheet filled;
    SheetLayout layout;
};

struct Set {
    std::vector<Made> scans;
};

struct Store {
    TempDir dir;
    std::filesystem::path file;
    std::string series;
    std::vector<SheetLayout> layouts, printed;
    Store() {
        ensure_gui_application();
        file = dir.path() / "bench.vtseries";
        printed = press_sheets(file, dir.path() / "work", 10, 99);
        SeriesStore s = SeriesStore::open(file);
        series = s.summary().id;
        for (int v = 1; v <= 10; ++v)
            layouts.push_back(*s.sheet_layout(v, 1));
    }
};

Store &bench_store() {
    static Store s;
    return s;
}

Distortion random_distortion(std::mt19937 &r, bool hard, double dpi) {
    auto pick = [&](std::initializer_list<double> v) {
        return *(v.begin() + std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(r));
    };
    Distortion d;
    d.dpi = dpi > 0 ? dpi : pick({150, 300});
    d.rotation_deg = pick({-8, -3, -1, 0, 1, 3, 8});
    d.scale = pick({0.94, 0.97, 1, 1.03, 1.06});
    d.shift_x_mm = std::uniform_real_distribution<double>(-5, 5)(r);
    d.shift_y_mm = std::uniform_real_distribution<double>(-5, 5)(r);
    d.turn = static_cast<int>(pick({0, 0, 180, 90, 270}));
    d.blur = pick({0, 0.7, 1.2});
    d.uneven = pick({0, 0.15, 0.3});
    d.noise = pick({0, 4, 8});
    d.jpeg_quality = static_cast<int>(pick({0, 90, 70, 50}));
    if (hard) {
        d.rotation_deg = pick({-8, -6, 6, 8});
        d.blur = pick({0.8, 1.2});
        d.uneven = pick({0.25, 0.35});
        d.noise = pick({6, 10});
        d.jpeg_quality = static_cast<int>(pick({70, 50}));
    }
    return d;
}

/// BENCH_GRADING_SEED=N draws other sets than the usual ones (0, the default): figures on sheets
/// the decisions were not tuned on.
unsigned seed_offset() {
    const char *seed = std::getenv("BENCH_GRADING_SEED");
    return seed != nullptr ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) * 7919u : 0u;
}

/// Every hand the scan maker draws besides the clear fills.
const std::vector<MarkStyle> all_hands{MarkStyle::light, MarkStyle::crossed,  MarkStyle::erased,
                                       MarkStyle::tick,  MarkStyle::scribble, MarkStyle::circle,
                                       MarkStyle::dot,   MarkStyle::cancelled};

Set make_set(int count, bool distorted, bool hard, double dpi, double unclear,
             const std::vector<MarkStyle> &hands = {MarkStyle::light, MarkStyle::crossed,
                                                    MarkStyle::erased}) {
    Store &store = bench_store();
    std::mt19937 r(static_cast<unsigned>(count * 131 + (distorted ? 7 : 0) + (hard ? 13 : 0) + int(dpi) +
                                         int(unclear * 1000)) +
                   seed_offset());
    Set set;
    const std::vector<MarkStyle> clear{MarkStyle::full, MarkStyle::partial, MarkStyle::overflowing};
    for (int i = 0; i < count; ++i) {
        Made m;
        m.layout = store.layouts[static_cast<std::size_t>(i) % store.layouts.size()];
        m.variant = m.layout.variant;
        m.filled = fill_sheet(m.layout, r, clear, 0.7, unclear, hands);
        Distortion d = distorted ? random_distortion(r, hard, dpi) : Distortion{dpi};
        m.bytes = encode_scan(make_scan(store.printed[static_cast<std::size_t>(i) % store.printed.size()],
                                        m.filled.marks, d, r),
                              d);
        set.scans.push_back(std::move(m));
    }
    return set;
}

/// The score the pupil meant: every mark a tick but the erased and the cancelled ones.
int meant_score(const Made &m) {
    std::map<int, std::set<std::string>> ticked;
    for (std::size_t i = 0; i < m.layout.boxes.size(); ++i) {
        MarkStyle s = m.filled.truth[i];
        if (s != MarkStyle::none && s != MarkStyle::erased && s != MarkStyle::cancelled)
            ticked[m.layout.boxes[i].task].insert(m.layout.boxes[i].option);
    }
    int score = 0;
    for (const auto &[task, key] : m.layout.key)
        score += ticked[task] == std::set<std::string>(key.begin(), key.end());
    return score;
}

/// BENCH_GRADING_MEASURES: every marked box's measures, its truth and reading, one line each, and
/// the sheet's blank level: what the decisions are drawn from.
void print_measures(const Made &m, const ScanPage &page, const SheetFrame &frame,
                    const SeriesStore::PageReading &r) {
    std::vector<double> blanks;
    std::vector<BoxMeasure> measures;
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
        const bool pupil = i >= m.layout.boxes.size();
        const RectPt &rect =
            pupil ? m.layout.pupil_boxes[i - m.layout.boxes.size()].rect : m.layout.boxes[i].rect;
        const std::string &option = r.boxes[i].option;
        measures.push_back(
            measure_box(page.grey, frame, rect, pupil || (option != "верно" && option != "неверно")));
        if (m.filled.truth[i] == MarkStyle::none)
            blanks.push_back(measures.back().darkness);
    }
    std::sort(blanks.begin(), blanks.end());
    const double base = blanks.empty() ? 0 : blanks[blanks.size() / 2];
    const double top = blanks.empty() ? 0 : blanks.back();
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
        const MarkStyle t = m.filled.truth[i];
        const BoxMeasure &b = measures[i];
        if (t == MarkStyle::none && r.boxes[i].state == "blank")
            continue;
        std::fprintf(
            stderr,
            "box %-11s %-7s task %-5s %-6s darkness %.3f dark %.3f solid %.3f light %.3f beside %.3f "
            "beside_share %.2f cross %d out %d cover %.3f ink %.3f span %.2f,%.2f joined %d core %.2f away "
            "%.3f "
            "| blanks %.3f..%.3f\n",
            style_name(t), r.boxes[i].state.c_str(), r.boxes[i].task.c_str(), r.boxes[i].option.c_str(),
            b.darkness, b.dark, b.solid, b.light, b.beside, b.beside_share, b.cross ? 1 : 0,
            b.crossed_out ? 1 : 0, b.cover, b.ink, b.span_x, b.span_y, b.joined ? 1 : 0, b.cover_core, b.away,
            base, top);
    }
}

void run_set(benchmark::State &state, const Set &set) {
    cv::setNumThreads(1);
    Store &store = bench_store();
    SeriesStore s = SeriesStore::open(store.file);
    double refused = 0, wrong_variant = 0, clear = 0, clear_right = 0, clear_silent = 0, unclear = 0,
           unclear_ok = 0, unclear_silent = 0, sheets_unflagged = 0, sheets_exact = 0, sheets_flagged = 0,
           pages = 0;
    bool counted = false;
    for (auto _ : state) {
        for (const Made &m : set.scans) {
            std::vector<SeriesStore::PageReading> read;
            try {
                read_scan_pages(m.bytes, [&](ScanPage &page) {
                    SheetFrame frame;
                    read.push_back(read_sheet(s, store.series, m.layout, page, &frame));
                    if (!counted && std::getenv("BENCH_GRADING_MEASURES") != nullptr)
                        print_measures(m, page, frame, read.back());
                });
            } catch (const Refused &e) {
                read.clear();
                if (!counted && std::getenv("BENCH_GRADING_DUMP") != nullptr) {
                    std::string name = "/tmp/refused_" + std::to_string(static_cast<int>(pages)) + ".png";
                    std::ofstream(name, std::ios::binary) << m.bytes;
                    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
                }
            }
            ++pages;
            if (counted)
                continue;
            if (read.size() != 1) {
                ++refused;
                continue;
            }
            if (read[0].variant != m.variant) {
                ++wrong_variant;
                continue;
            }
            const SeriesStore::PageReading &r = read[0];
            for (std::size_t i = 0; i < r.boxes.size(); ++i) {
                const MarkStyle t = m.filled.truth[i];
                const std::string truth = truth_of(t), &got = r.boxes[i].state;
                const bool ok = truth.find(got) != std::string::npos;
                if (clear_style(t)) {
                    ++clear;
                    clear_right += got == truth;
                    clear_silent += got != truth && got != "flagged";
                } else {
                    if (std::getenv("BENCH_GRADING_DUMP") != nullptr)
                        std::fprintf(stderr, "%s %s %.3f\n", style_name(t), got.c_str(), r.boxes[i].darkness);
                    ++unclear;
                    unclear_ok += ok;
                    unclear_silent += !ok && got != "flagged";
                }
            }
            SheetGrade g = grade_sheet(r, m.layout, {});
            if (g.needs_review()) {
                ++sheets_flagged;
            } else {
                ++sheets_unflagged;
                sheets_exact += g.score == meant_score(m) && g.pupil == m.filled.pupil;
            }
        }
        counted = true;
    }
    const double n = static_cast<double>(set.scans.size());
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    double bytes = 0;
    for (const Made &m : set.scans)
        bytes += static_cast<double>(m.bytes.size());
    state.counters["kb_per_scan"] = bytes / 1024 / n;
    state.counters["wrong_variant"] = wrong_variant;
    state.counters["refused"] = refused;
    state.counters["clear_boxes"] = clear;
    state.counters["clear_right_pct"] = clear > 0 ? 100 * clear_right / clear : 100;
    state.counters["clear_silent"] = clear_silent;
    state.counters["unclear_boxes"] = unclear;
    state.counters["unclear_ok_pct"] = unclear > 0 ? 100 * unclear_ok / unclear : 100;
    state.counters["unclear_silent_pct"] = unclear > 0 ? 100 * unclear_silent / unclear : 0;
    state.counters["exact_pct"] = sheets_unflagged > 0 ? 100 * sheets_exact / sheets_unflagged : 100;
    state.counters["flagged_pct"] = 100 * sheets_flagged / n;
}

void BM_clean_150dpi(benchmark::State &state) {
    static Set set = make_set(100, false, false, 150, 0);
    run_set(state, set);
}
void BM_clean_300dpi(benchmark::State &state) {
    static Set set = make_set(100, false, false, 300, 0);
    run_set(state, set);
}
void BM_distorted(benchmark::State &state) {
    static Set set = make_set(150, true, false, 0, 0);
    run_set(state, set);
}
/// The hardest: strong skew, blur, uneven light, noise and JPEG, and pupils' light, crossed and
/// erased marks (a share of the marks given in per mille as the argument).
void BM_hardest(benchmark::State &state) {
    static std::map<long, Set> sets;
    const long per_mille = state.range(0);
    if (!sets.count(per_mille))
        sets[per_mille] = make_set(150, true, true, 0, static_cast<double>(per_mille) / 1000);
    run_set(state, sets[per_mille]);
}

/// Mixed distortions, a share of the marks (per mille, the argument) in other hands than a fill:
/// light, crossed, erased, tick marks, scribbles, circles, dots, fills crossed out.
void BM_other_hands(benchmark::State &state) {
    static std::map<long, Set> sets;
    const long per_mille = state.range(0);
    if (!sets.count(per_mille))
        sets[per_mille] = make_set(150, true, false, 0, static_cast<double>(per_mille) / 1000, all_hands);
    run_set(state, sets[per_mille]);
}

/// How a pupil marks: pen or a pencil's grey, and the hands beside the fills.
struct Hand {
    const char *name;
    int pencil = -1; ///< -1 pen; 0 a class (55 % pen, pencil 120-190 for the others)
    std::vector<MarkStyle> styles{MarkStyle::full, MarkStyle::partial, MarkStyle::overflowing};
    double other_share = 0; ///< marks in `others` instead
    std::vector<MarkStyle> others = {};
    double double_share = 0, blank_share = 0;
};

const Hand hands[] = {
    {"pen"},
    {"pencil120", 120},
    {"pencil150", 150},
    {"pencil175", 175},
    {"pencil195", 195},
    {"ticks", -1, {MarkStyle::tick}},
    {"crosses", -1, {MarkStyle::crossed}},
    {"class",
     0,
     {MarkStyle::full, MarkStyle::partial, MarkStyle::overflowing},
     0.12,
     {MarkStyle::tick, MarkStyle::crossed, MarkStyle::scribble, MarkStyle::erased, MarkStyle::partial},
     0.03,
     0.05},
};

enum class RouteKind { clean, flatbed, print_scan, pdf, phone_dark, phone_light, fax };
struct Route {
    const char *name;
    RouteKind kind;
};
const Route routes[] = {{"clean", RouteKind::clean},
                        {"flatbed", RouteKind::flatbed},
                        {"print_scan", RouteKind::print_scan},
                        {"pdf", RouteKind::pdf},
                        {"phone_dark_desk", RouteKind::phone_dark},
                        {"phone_light_desk", RouteKind::phone_light},
                        {"fax", RouteKind::fax}};

Distortion route_distortion(RouteKind kind, std::mt19937 &r) {
    auto in = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(r); };
    auto turn = [&] { return std::uniform_int_distribution<int>(0, 5)(r) == 0 ? 180 : 0; };
    Distortion d;
    switch (kind) {
    case RouteKind::clean:
        d.dpi = 300;
        break;
    case RouteKind::flatbed:
        d = {300, in(-1.5, 1.5), 1, in(-3, 3), in(-3, 3), turn(), 0.6, 0.05, 4, 85};
        break;
    case RouteKind::print_scan:
        d = {300, in(-3, 3), in(0.97, 1.01), in(-4, 4), in(-4, 4), turn(), 1.0, 0.15, 6, 75};
        d.salt = 0.002;
        break;
    case RouteKind::pdf:
        d = {200, in(-2, 2), 1, in(-3, 3), in(-3, 3), turn(), 0.7, 0.1, 5, 70};
        break;
    case RouteKind::phone_dark:
    case RouteKind::phone_light:
        d = {in(140, 170), in(-6, 6), 1, 0, 0, turn(), 0.9, in(0.15, 0.35), 6, 80};
        d.surround =
            kind == RouteKind::phone_dark ? static_cast<int>(in(15, 70)) : static_cast<int>(in(170, 215));
        d.keystone_deg = in(0, 15);
        break;
    case RouteKind::fax:
        d = {200, in(-1.5, 1.5), 1, in(-3, 3), in(-3, 3), turn()};
        d.fax = true;
        d.salt = 0.002;
        break;
    }
    return d;
}

struct Taught {
    std::vector<Made> scans;
};

Taught make_taught(const Hand &hand, const Route &route, int count) {
    Store &store = bench_store();
    std::mt19937 r(static_cast<unsigned>(std::hash<std::string>{}(std::string(hand.name) + route.name)) +
                   seed_offset());
    Taught set;
    for (int i = 0; i < count; ++i) {
        Made m;
        const std::size_t at = static_cast<std::size_t>(i) % store.layouts.size();
        m.layout = store.layouts[at];
        m.variant = m.layout.variant;
        int pencil = hand.pencil;
        if (pencil == 0)
            pencil = std::uniform_real_distribution<double>(0, 1)(r) < 0.55
                         ? -1
                         : std::uniform_int_distribution<int>(120, 190)(r);
        m.filled = fill_sheet(m.layout, r, hand.styles, 0.7, hand.other_share, hand.others, pencil,
                              hand.double_share, hand.blank_share);
        Distortion d = route_distortion(route.kind, r);
        cv::Mat grey = make_scan(store.printed[at], m.filled.marks, d, r);
        if (route.kind == RouteKind::pdf) {
            std::vector<std::uint8_t> jpeg;
            cv::imencode(".jpg", grey, jpeg, {cv::IMWRITE_JPEG_QUALITY, 70});
            m.bytes = scanned_pdf({{std::string(jpeg.begin(), jpeg.end()), grey.cols, grey.rows}});
        } else {
            Distortion plain = d;
            plain.jpeg_quality =
                route.kind == RouteKind::phone_dark || route.kind == RouteKind::phone_light ? 85 : 0;
            m.bytes = encode_scan(grey, plain);
        }
        set.scans.push_back(std::move(m));
    }
    return set;
}

/// Whether the pupil meant the box as an answer.
bool meant(MarkStyle s) {
    return s != MarkStyle::none && s != MarkStyle::erased && s != MarkStyle::cancelled;
}

void run_taught(benchmark::State &state, const Taught &set) {
    cv::setNumThreads(1);
    Store &store = bench_store();
    SeriesStore s = SeriesStore::open(store.file);
    double pages = 0, identified = 0, wrong_variant = 0, wrong_pupil = 0, marked = 0, silent = 0, flagged = 0,
           unjudged = 0;
    bool counted = false;
    for (auto _ : state) {
        for (const Made &m : set.scans) {
            std::vector<SeriesStore::PageReading> read;
            try {
                read_scan_pages(m.bytes, [&](ScanPage &page) {
                    SheetFrame frame;
                    read.push_back(read_sheet(s, store.series, m.layout, page, &frame));
                    if (!counted && std::getenv("BENCH_GRADING_MEASURES") != nullptr)
                        print_measures(m, page, frame, read.back());
                });
            } catch (const Refused &e) {
                if (!counted && std::getenv("BENCH_GRADING_DUMP") != nullptr)
                    std::fprintf(stderr, "refused: %s\n", e.what());
                read.clear();
            }
            ++pages;
            if (counted)
                continue;
            for (MarkStyle t : m.filled.truth)
                marked += t != MarkStyle::none;
            if (read.size() != 1)
                continue;
            if (read[0].variant != m.variant) {
                ++wrong_variant;
                continue;
            }
            ++identified;
            const SeriesStore::PageReading &r = read[0];
            SheetGrade g = grade_sheet(r, m.layout, {});
            flagged += g.needs_review();
            bool only_unjudged = g.needs_review() && !g.tasks.empty();
            for (const TaskGrade &t : g.tasks)
                if (t.flagged && t.note != "не проверено")
                    only_unjudged = false;
            unjudged += only_unjudged &&
                        std::none_of(g.flags.begin(), g.flags.end(),
                                     [](const std::string &f) { return f.rfind("задание ", 0) != 0; });
            if (g.needs_review() && std::getenv("BENCH_GRADING_DUMP") != nullptr)
                for (const std::string &why : g.flags)
                    std::fprintf(stderr, "sheet flagged: %s\n", why.c_str());
            if (g.pupil && *g.pupil != m.filled.pupil)
                ++wrong_pupil;
            std::set<int> unsure;
            for (const TaskGrade &t : g.tasks)
                if (t.flagged)
                    unsure.insert(t.task);
            for (std::size_t i = 0; i < r.boxes.size() && i < m.filled.truth.size(); ++i)
                if (r.boxes[i].state == "flagged" && std::getenv("BENCH_GRADING_DUMP") != nullptr)
                    std::fprintf(stderr, "flagged: %s (darkness %.3f)\n", style_name(m.filled.truth[i]),
                                 r.boxes[i].darkness);
            for (std::size_t i = 0; i < m.layout.boxes.size() && i < r.boxes.size(); ++i) {
                const bool ticked = r.boxes[i].state == "ticked", blank = r.boxes[i].state == "blank";
                const bool wrong =
                    (ticked && !meant(m.filled.truth[i])) || (blank && meant(m.filled.truth[i]));
                if (wrong && !unsure.count(m.layout.boxes[i].task)) {
                    ++silent;
                    if (std::getenv("BENCH_GRADING_DUMP") != nullptr)
                        std::fprintf(stderr, "silent: %s read %s (darkness %.3f)\n",
                                     style_name(m.filled.truth[i]), r.boxes[i].state.c_str(),
                                     r.boxes[i].darkness);
                }
            }
        }
        counted = true;
    }
    const double n = static_cast<double>(set.scans.size());
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["identified_pct"] = 100 * identified / n;
    state.counters["wrong_variant"] = wrong_variant;
    state.counters["wrong_pupil"] = wrong_pupil;
    state.counters["silent_pct"] = marked > 0 ? 100 * silent / marked : 0;
    state.counters["flagged_pct"] = identified > 0 ? 100 * flagged / identified : 0;
    state.counters["unjudged_pct"] = identified > 0 ? 100 * unjudged / identified : 0;
}

void register_taught() {
    const char *only = std::getenv("BENCH_GRADING_ONLY"); // "class", "hands"
    const int count = 40;
    for (const Route &route : routes)
        for (const Hand &hand : hands) {
            const bool is_class = std::string(hand.name) == "class";
            // Every hand on the flatbed route, the class on every route.
            if (!is_class && route.kind != RouteKind::flatbed)
                continue;
            if (only != nullptr && std::string(only) != (is_class ? "class" : "hands"))
                continue;
            const std::string name =
                std::string(is_class ? "BM_class/" : "BM_hand/") + (is_class ? route.name : hand.name);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [hand, route, count](benchmark::State &state) {
                                             static std::map<std::string, Taught> sets;
                                             const std::string key = std::string(hand.name) + route.name;
                                             if (!sets.count(key))
                                                 sets[key] = make_taught(hand, route, count);
                                             run_taught(state, sets[key]);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1);
        }
}

const bool taught_registered = (register_taught(), true);

// Speed by the form a scan comes in. A class's sheets on the flatbed route (and a phone photo on a
// light desk, a fax) are saved in each form a school sends, then
//   BM_decode/<form>   only decoded to the grey page the reader takes (decode_ms per page)
//   BM_form/<form>     decoded and read, with the figures of BM_class (the reading of every form
//                      of one page should be alike)
//   BM_grade/<form>/N  grade_scans on N threads over the files on disk (wall clock), the store
//                      written as the command does
// BENCH_GRADING_DECODE_S=S runs each BM_decode for S seconds (for a profile of the decoding alone);
// BENCH_GRADING_CV_THREADS=N gives OpenCV's own threads to BM_grade (default: OpenCV's choice).
enum class Form {
    png_grey,
    png_colour,
    jpeg_grey,
    jpeg_colour,
    jpeg_colour_progressive,
    jpeg_colour_profiled,
    phone_jpeg,
    pdf_jpeg_grey,
    pdf_jpeg_colour,
    pdf_flate_grey,
    tiff_grey_lzw,
    tiff_fax
};
struct FormInfo {
    const char *name;
    Form form;
    double dpi;
};
const FormInfo forms[] = {{"png_grey_300", Form::png_grey, 300},
                          {"png_grey_150", Form::png_grey, 150},
                          {"png_colour_300", Form::png_colour, 300},
                          {"jpeg_grey_300", Form::jpeg_grey, 300},
                          {"jpeg_colour_300", Form::jpeg_colour, 300},
                          {"jpeg_colour_150", Form::jpeg_colour, 150},
                          {"jpeg_colour_600", Form::jpeg_colour, 600},
                          {"jpeg_progressive_300", Form::jpeg_colour_progressive, 300},
                          {"jpeg_srgb_profile_300", Form::jpeg_colour_profiled, 300},
                          {"phone_jpeg", Form::phone_jpeg, 0},
                          {"pdf_jpeg_grey_300", Form::pdf_jpeg_grey, 300},
                          {"pdf_jpeg_colour_300", Form::pdf_jpeg_colour, 300},
                          {"pdf_flate_grey_300", Form::pdf_flate_grey, 300},
                          {"tiff_grey_lzw_300", Form::tiff_grey_lzw, 300},
                          {"tiff_g4_fax_200", Form::tiff_fax, 200}};

/// A grey scan as a colour scanner sees it: warm paper, the ink a little blue.
cv::Mat tinted(const cv::Mat &grey) {
    cv::Mat colour(grey.size(), CV_8UC3);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar *in = grey.ptr<uchar>(y);
        cv::Vec3b *out = colour.ptr<cv::Vec3b>(y);
        for (int x = 0; x < grey.cols; ++x) {
            const int g = in[x];
            out[x] = cv::Vec3b(static_cast<uchar>(std::min(255, g * 236 / 255 + 12)),
                               static_cast<uchar>(g * 248 / 255), static_cast<uchar>(g * 252 / 255));
        }
    }
    return colour;
}

std::string qt_encoded(const QImage &image, const char *format, int compression) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (compression >= 0)
        writer.setCompression(compression);
    writer.write(image);
    return data.toStdString();
}

std::string encoded_as(const cv::Mat &grey, Form form) {
    std::vector<std::uint8_t> bytes;
    auto str = [&] { return std::string(bytes.begin(), bytes.end()); };
    switch (form) {
    case Form::png_grey:
        cv::imencode(".png", grey, bytes);
        return str();
    case Form::png_colour:
        cv::imencode(".png", tinted(grey), bytes);
        return str();
    case Form::jpeg_grey:
        cv::imencode(".jpg", grey, bytes, {cv::IMWRITE_JPEG_QUALITY, 85});
        return str();
    case Form::jpeg_colour:
    case Form::phone_jpeg:
        cv::imencode(".jpg", tinted(grey), bytes, {cv::IMWRITE_JPEG_QUALITY, 85});
        return str();
    case Form::jpeg_colour_progressive:
        cv::imencode(".jpg", tinted(grey), bytes,
                     {cv::IMWRITE_JPEG_QUALITY, 85, cv::IMWRITE_JPEG_PROGRESSIVE, 1});
        return str();
    case Form::jpeg_colour_profiled: {
        // A scanner's JPEG: the sRGB profile in an APP2 marker after the start of image.
        cv::imencode(".jpg", tinted(grey), bytes, {cv::IMWRITE_JPEG_QUALITY, 85});
        const std::string profile = QColorSpace(QColorSpace::SRgb).iccProfile().toStdString();
        const std::string body = std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
        const std::size_t length = body.size() + 2;
        const std::string marker = std::string("\xff\xe2", 2) + static_cast<char>(length >> 8) +
                                   static_cast<char>(length & 0xFF) + body;
        std::string jpeg = str();
        return jpeg.insert(2, marker);
    }
    case Form::pdf_jpeg_grey:
        cv::imencode(".jpg", grey, bytes, {cv::IMWRITE_JPEG_QUALITY, 80});
        return scanned_pdf({{str(), grey.cols, grey.rows}});
    case Form::pdf_jpeg_colour:
        cv::imencode(".jpg", tinted(grey), bytes, {cv::IMWRITE_JPEG_QUALITY, 80});
        return scanned_pdf({{str(), grey.cols, grey.rows}}, true);
    case Form::pdf_flate_grey: {
        // A scanner's lossless PDF: the page the image's size at its resolution, the samples
        // deflated.
        std::string raw;
        for (int y = 0; y < grey.rows; ++y)
            raw.append(grey.ptr<char>(y), static_cast<std::size_t>(grey.cols));
        std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
        uLongf size = static_cast<uLongf>(packed.size());
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                  reinterpret_cast<const Bytef *>(raw.data()), static_cast<uLong>(raw.size()), 6);
        packed.resize(size);
        PdfPageParts page;
        page.width_pt = grey.cols * 72.0 / 300;
        page.height_pt = grey.rows * 72.0 / 300;
        page.content = "q " + std::to_string(page.width_pt) + " 0 0 " + std::to_string(page.height_pt) +
                       " 0 0 cm /Im Do Q";
        page.image_dict = "/Width " + std::to_string(grey.cols) + " /Height " + std::to_string(grey.rows) +
                          " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode";
        page.image = std::move(packed);
        return pdf_of_pages({page});
    }
    case Form::tiff_grey_lzw: {
        QImage image(grey.data, grey.cols, grey.rows, static_cast<qsizetype>(grey.step),
                     QImage::Format_Grayscale8);
        return qt_encoded(image, "tiff", 1);
    }
    case Form::tiff_fax: {
        static TempDir through;
        return fax_tiff({grey}, through.path() / "fax.tif");
    }
    }
    return {};
}

Set make_form_set(const FormInfo &info, int count) {
    Store &store = bench_store();
    std::mt19937 r(static_cast<unsigned>(std::hash<std::string>{}(info.name)) + seed_offset());
    const Hand &hand = hands[std::size(hands) - 1];
    Set set;
    for (int i = 0; i < count; ++i) {
        Made m;
        const std::size_t at = static_cast<std::size_t>(i) % store.layouts.size();
        m.layout = store.layouts[at];
        m.variant = m.layout.variant;
        const int pencil = std::uniform_real_distribution<double>(0, 1)(r) < 0.55
                               ? -1
                               : std::uniform_int_distribution<int>(120, 190)(r);
        m.filled = fill_sheet(m.layout, r, hand.styles, 0.7, hand.other_share, hand.others, pencil,
                              hand.double_share, hand.blank_share);
        Distortion d = route_distortion(info.form == Form::phone_jpeg ? RouteKind::phone_light
                                        : info.form == Form::tiff_fax ? RouteKind::fax
                                                                      : RouteKind::flatbed,
                                        r);
        if (info.dpi > 0)
            d.dpi = info.dpi;
        d.jpeg_quality = 0;
        m.bytes = encoded_as(make_scan(store.printed[at], m.filled.marks, d, r), info.form);
        set.scans.push_back(std::move(m));
    }
    return set;
}

Set &form_set(const FormInfo &info) {
    static std::map<std::string, Set> sets;
    if (!sets.count(info.name))
        sets[info.name] = make_form_set(info, 20);
    return sets[info.name];
}

void run_decode(benchmark::State &state, const Set &set) {
    cv::setNumThreads(1);
    double pages = 0, pixels = 0;
    for (auto _ : state)
        for (const Made &m : set.scans)
            read_scan_pages(m.bytes, [&](ScanPage &page) {
                ++pages;
                pixels += static_cast<double>(page.grey.total());
                benchmark::DoNotOptimize(page.grey.data);
            });
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["decode_ms"] =
        benchmark::Counter(pages / 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["mpx_per_page"] = pixels / std::max(1.0, pages) / 1e6;
    double bytes = 0;
    for (const Made &m : set.scans)
        bytes += static_cast<double>(m.bytes.size());
    state.counters["kb_per_scan"] = bytes / 1024 / static_cast<double>(set.scans.size());
}

void run_grade(benchmark::State &state, const FormInfo &info, const Set &set) {
    const int jobs = static_cast<int>(state.range(0));
    TempDir dir;
    const std::filesystem::path file = dir.path() / "graded.vtseries";
    std::filesystem::copy_file(bench_store().file, file);
    std::vector<std::filesystem::path> scans;
    const char *ext = info.form == Form::pdf_jpeg_grey || info.form == Form::pdf_jpeg_colour ||
                              info.form == Form::pdf_flate_grey
                          ? ".pdf"
                      : info.form == Form::tiff_grey_lzw || info.form == Form::tiff_fax ? ".tif"
                      : info.form == Form::png_grey || info.form == Form::png_colour    ? ".png"
                                                                                        : ".jpg";
    for (std::size_t i = 0; i < set.scans.size(); ++i) {
        scans.push_back(dir.path() / ("scan" + std::to_string(100 + i) + ext));
        std::ofstream(scans.back(), std::ios::binary) << set.scans[i].bytes;
    }
    SeriesStore store = SeriesStore::open(file);
    double pages = 0, graded = 0;
    const char *cv_threads = std::getenv("BENCH_GRADING_CV_THREADS");
    cv::setNumThreads(cv_threads != nullptr ? std::atoi(cv_threads) : -1);
    for (auto _ : state)
        grade_scans(
            store, scans,
            [&](const PageOutcome &o) {
                ++pages;
                graded += o.grade.has_value();
            },
            nullptr, jobs);
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["graded_pct"] = 100 * graded / std::max(1.0, pages);
}

void register_forms() {
    for (const FormInfo &info : forms) {
        benchmark::RegisterBenchmark((std::string("BM_decode/") + info.name).c_str(),
                                     [info](benchmark::State &state) { run_decode(state, form_set(info)); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(std::getenv("BENCH_GRADING_DECODE_S") != nullptr
                          ? std::atof(std::getenv("BENCH_GRADING_DECODE_S"))
                          : 1);
        benchmark::RegisterBenchmark((std::string("BM_form/") + info.name).c_str(),
                                     [info](benchmark::State &state) { run_set(state, form_set(info)); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1);
        benchmark::RegisterBenchmark(
            (std::string("BM_grade/") + info.name).c_str(),
            [info](benchmark::State &state) { run_grade(state, info, form_set(info)); })
            ->Arg(1)
            ->Arg(2)
            ->Arg(4)
            ->Arg(8)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1);
    }
}

const bool forms_registered = (register_forms(), true);

BENCHMARK(BM_clean_150dpi)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_clean_300dpi)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_distorted)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_hardest)->Arg(0)->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_other_hands)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
} // namespace varitask::testing
