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
// BENCH_GRADING_SEED=N draws other sheets than the usual ones (the decisions were drawn from the
// usual ones); BENCH_GRADING_MEASURES prints every marked box's measures and reading.
#include "../tests/grading/scan_maker.h"
#include "../tests/grading/series_fixture.h"
#include "grading/grading.h"
#include "core/refused.h"
#include "grading/recognise.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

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
const std::vector<MarkStyle> all_hands{MarkStyle::light, MarkStyle::crossed, MarkStyle::erased, MarkStyle::tick,
                                       MarkStyle::scribble, MarkStyle::circle, MarkStyle::dot, MarkStyle::cancelled};

Set make_set(int count, bool distorted, bool hard, double dpi, double unclear,
             const std::vector<MarkStyle> &hands = {MarkStyle::light, MarkStyle::crossed, MarkStyle::erased}) {
    Store &store = bench_store();
    std::mt19937 r(static_cast<unsigned>(count * 131 + (distorted ? 7 : 0) + (hard ? 13 : 0) + int(dpi) + int(unclear * 1000)) +
                   seed_offset());
    Set set;
    const std::vector<MarkStyle> clear{MarkStyle::full, MarkStyle::partial, MarkStyle::overflowing};
    for (int i = 0; i < count; ++i) {
        Made m;
        m.layout = store.layouts[static_cast<std::size_t>(i) % store.layouts.size()];
        m.variant = m.layout.variant;
        m.filled = fill_sheet(m.layout, r, clear, 0.7, unclear, hands);
        Distortion d = distorted ? random_distortion(r, hard, dpi) : Distortion{dpi};
        m.bytes = encode_scan(make_scan(store.printed[static_cast<std::size_t>(i) % store.printed.size()], m.filled.marks, d, r), d);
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
void print_measures(const Made &m, const ScanPage &page, const SheetFrame &frame, const SeriesStore::PageReading &r) {
    std::vector<double> blanks;
    std::vector<BoxMeasure> measures;
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
        const bool pupil = i >= m.layout.boxes.size();
        const RectPt &rect = pupil ? m.layout.pupil_boxes[i - m.layout.boxes.size()].rect : m.layout.boxes[i].rect;
        const std::string &option = r.boxes[i].option;
        measures.push_back(measure_box(page.grey, frame, rect, pupil || (option != "верно" && option != "неверно")));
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
        std::fprintf(stderr,
                     "box %-11s %-7s task %-5s %-6s darkness %.3f dark %.3f solid %.3f light %.3f beside %.3f "
                     "beside_share %.2f cross %d out %d | blanks %.3f..%.3f\n",
                     style_name(t), r.boxes[i].state.c_str(), r.boxes[i].task.c_str(), r.boxes[i].option.c_str(),
                     b.darkness, b.dark, b.solid, b.light, b.beside, b.beside_share, b.cross ? 1 : 0, b.crossed_out ? 1 : 0, base, top);
    }
}

void run_set(benchmark::State &state, const Set &set) {
    cv::setNumThreads(1);
    Store &store = bench_store();
    SeriesStore s = SeriesStore::open(store.file);
    double refused = 0, wrong_variant = 0, clear = 0, clear_right = 0, clear_silent = 0, unclear = 0, unclear_ok = 0,
           unclear_silent = 0, sheets_unflagged = 0, sheets_exact = 0, sheets_flagged = 0, pages = 0;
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

BENCHMARK(BM_clean_150dpi)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_clean_300dpi)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_distorted)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_hardest)->Arg(0)->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_other_hands)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
} // namespace varitask::testing
