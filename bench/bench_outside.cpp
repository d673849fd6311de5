// Grading on scans made apart from the tests' scan maker: the class's real printed sheets (the
// pupils' PDF with answer sheets, drawn by poppler), filled by hands drawn here (pen, pencil with
// paper tooth, fills, partial and overflowing fills, ✓, X, rings, scribbles, erasures, double
// marks, dots, blanks, the teacher's red verdicts on every open answer) and sent down a route.
// Each set of 40 sheets reports:
//   identified_pct  pages read as a sheet of the series
//   wrong_variant   pages taken for another variant
//   wrong_pupil     sheets whose pupil number was read, not flagged, and is wrong
//   silent_pct      of the marked boxes, boxes read wrong in a task that is not flagged
//   flagged_pct     sheets the teacher has to look at
//   pages_per_s     pages read a second on one core (decoding included)
// and silent errors by hand (silent_pen, silent_pencil_dark, silent_pencil_light: counts).
// OUTSIDE_DUMP=1 lists every silent error, flagged box and flagged sheet with its truth;
// OUTSIDE_KEEP=DIR writes the scan files there to look at.
#include "grading/grading.h"
#include "outside/outside_scans.h"
#include "platform/gui_app.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

namespace {

using namespace outside;

const bool dump = std::getenv("OUTSIDE_DUMP") != nullptr;
const bool dump_all = dump && std::string(std::getenv("OUTSIDE_DUMP")) == "all";
// OUTSIDE_DUMP=blank: also every unmarked box (the sheet's own noise).
const bool dump_blank = dump && std::string(std::getenv("OUTSIDE_DUMP")) == "blank";

struct ClassPrint {
    std::filesystem::path dir;
    std::unique_ptr<PrintedClass> printed;
    ClassPrint() {
        varitask::ensure_gui_application();
        dir = std::filesystem::temp_directory_path() / ("varitask-outside-" + std::to_string(::getpid()));
        printed = std::make_unique<PrintedClass>(VARITASK_CLI, VARITASK_DATA, dir, 10);
    }
    ~ClassPrint() {
        std::error_code e;
        std::filesystem::remove_all(dir, e);
    }
};

ClassPrint &the_class() {
    static ClassPrint c;
    return c;
}

const std::vector<ScanFile> &scans_of(Route route, ClassKind kind) {
    static std::map<std::pair<Route, ClassKind>, std::vector<ScanFile>> made;
    auto it = made.find({route, kind});
    if (it == made.end()) {
        it = made.emplace(std::make_pair(route, kind), make_scans(*the_class().printed, route, kind, 40, 26))
                 .first;
        if (const char *keep = std::getenv("OUTSIDE_KEEP")) {
            std::filesystem::create_directories(keep);
            int n = 0;
            for (const ScanFile &f : it->second) {
                std::ofstream out(std::filesystem::path(keep) / (std::string(route_name(route)) + "-" +
                                                                 std::to_string(static_cast<int>(kind)) +
                                                                 "-" + std::to_string(++n) + ".scan"),
                                  std::ios::binary);
                out << f.bytes;
            }
        }
    }
    return it->second;
}

std::string measured(const varitask::BoxMeasure &m) {
    char line[400];
    std::snprintf(
        line, sizeof line,
        "darkness %.3f dark %.3f solid %.3f light %.3f beside %.3f cross %d crossed_out %d cover %.3f "
        "ink %.3f span %.2f/%.2f joined %d core %.3f outside %.3f away %.3f grain %.4f near_arms %d "
        "near_sides %.3f",
        m.darkness, m.dark, m.solid, m.light, m.beside, m.cross, m.crossed_out, m.cover, m.ink, m.span_x,
        m.span_y, m.joined, m.cover_core, m.cover_outside, m.away, m.grain, m.near_arms, m.near_sides);
    return line;
}

std::string hand_key(const std::string &hand) {
    return hand == "pen" ? "pen" : hand == "pencil 120-150" ? "pencil_dark" : "pencil_light";
}

void run_outside(benchmark::State &state, Route route, ClassKind kind) {
    cv::setNumThreads(1);
    ClassPrint &c = the_class();
    const std::vector<ScanFile> &files = scans_of(route, kind);
    varitask::SeriesStore store = varitask::SeriesStore::open(c.printed->store());
    const varitask::SheetLayout frame_of = *store.sheet_layout(1, 1);
    double pages = 0, sheets = 0, identified = 0, wrong_variant = 0, wrong_pupil = 0, marked = 0, silent = 0,
           flagged = 0;
    std::map<std::string, double> silent_by_hand;
    bool counted = false;
    for (auto _ : state) {
        for (const ScanFile &f : files) {
            std::vector<std::optional<varitask::SeriesStore::PageReading>> read;
            std::vector<std::map<std::pair<std::string, std::string>, std::string>> measures;
            try {
                varitask::read_scan_pages(f.bytes, [&](varitask::ScanPage &page) {
                    try {
                        varitask::SheetFrame frame;
                        read.push_back(
                            varitask::read_sheet(store, c.printed->series(), frame_of, page, &frame));
                        measures.emplace_back();
                        const std::optional<varitask::SheetLayout> layout =
                            dump && !counted ? store.sheet_layout(read.back()->variant, 1) : std::nullopt;
                        if (layout)
                            for (const varitask::SheetBox &b : layout->boxes)
                                measures.back()[{std::to_string(b.task), b.option}] = measured(
                                    varitask::measure_box(page.grey, frame, b.rect,
                                                          b.option != "верно" && b.option != "неверно"));
                    } catch (const std::exception &e) {
                        if (!counted && dump)
                            std::fprintf(stderr, "%s: sheet %d refused: %s\n", route_name(route),
                                         read.size() < f.pages.size() ? f.pages[read.size()].pupil : 0,
                                         e.what());
                        read.push_back(std::nullopt);
                        measures.emplace_back();
                    }
                });
            } catch (const std::exception &e) {
                if (!counted && dump)
                    std::fprintf(stderr, "%s: file refused: %s\n", route_name(route), e.what());
            }
            pages += static_cast<double>(f.pages.size());
            if (counted)
                continue;
            for (std::size_t p = 0; p < f.pages.size(); ++p) {
                const SheetTruth &truth = f.pages[p];
                ++sheets;
                for (const BoxTruth &b : truth.boxes)
                    marked += b.mark != Mark::none;
                if (p >= read.size() || !read[p])
                    continue;
                const varitask::SeriesStore::PageReading &r = *read[p];
                if (r.variant != truth.variant) {
                    ++wrong_variant;
                    continue;
                }
                ++identified;
                const varitask::SheetLayout layout = *store.sheet_layout(r.variant, r.sheet_page);
                const varitask::SheetGrade g = varitask::grade_sheet(r, layout, {});
                flagged += g.needs_review();
                if (dump)
                    for (const std::string &why : g.flags)
                        std::fprintf(stderr, "%s: sheet %d (%s) flagged: %s\n", route_name(route),
                                     truth.pupil, truth.hand.c_str(), why.c_str());
                if (g.pupil && *g.pupil != truth.pupil)
                    ++wrong_pupil;
                std::set<int> unsure;
                for (const varitask::TaskGrade &t : g.tasks)
                    if (t.flagged)
                        unsure.insert(t.task);
                for (const varitask::SeriesStore::BoxReading &b : r.boxes) {
                    const auto it =
                        std::find_if(truth.boxes.begin(), truth.boxes.end(), [&](const BoxTruth &t) {
                            return std::to_string(t.task) == b.task && t.option == b.option;
                        });
                    if (it == truth.boxes.end())
                        continue;
                    const bool wrong =
                        (b.state == "ticked" && !meant(it->mark)) || (b.state == "blank" && meant(it->mark));
                    if (wrong && !unsure.count(it->task)) {
                        ++silent;
                        ++silent_by_hand[it->teacher ? "teacher" : hand_key(truth.hand)];
                        if (dump)
                            std::fprintf(
                                stderr, "%s%s: SILENT sheet %d task %d %s: %s (%s) read %s, darkness %.3f\n",
                                route_name(route), truth.how.empty() ? "" : (" " + truth.how).c_str(),
                                truth.pupil, it->task, it->option.c_str(), mark_name(it->mark),
                                it->teacher ? "teacher" : truth.hand.c_str(), b.state.c_str(), b.darkness);
                        if (dump)
                            std::fprintf(stderr, "    %s\n", measures[p][{b.task, b.option}].c_str());
                    } else if (dump && (b.state == "flagged" || (dump_all && it->mark != Mark::none) ||
                                        (dump_blank && it->mark == Mark::none && !it->teacher))) {
                        std::fprintf(stderr, "%s: %s sheet %d task %d %s: %s (%s), darkness %.3f\n",
                                     route_name(route), b.state.c_str(), truth.pupil, it->task,
                                     it->option.c_str(), mark_name(it->mark),
                                     it->teacher ? "teacher" : truth.hand.c_str(), b.darkness);
                        std::fprintf(stderr, "    %s\n", measures[p][{b.task, b.option}].c_str());
                    }
                }
            }
        }
        counted = true;
    }
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["identified_pct"] = sheets > 0 ? 100 * identified / sheets : 0;
    state.counters["wrong_variant"] = wrong_variant;
    state.counters["wrong_pupil"] = wrong_pupil;
    state.counters["silent_pct"] = marked > 0 ? 100 * silent / marked : 0;
    state.counters["flagged_pct"] = identified > 0 ? 100 * flagged / identified : 0;
    for (const auto &[hand, n] : silent_by_hand)
        state.counters["silent_" + hand] = n;
}

void register_outside() {
    const Route routes[] = {Route::clean,      Route::flatbed,     Route::print_scan, Route::pdf,
                            Route::phone_dark, Route::phone_light, Route::fax,        Route::tiff_pile};
    for (Route r : routes)
        benchmark::RegisterBenchmark((std::string("BM_outside_class/") + route_name(r)).c_str(),
                                     [r](benchmark::State &s) { run_outside(s, r, ClassKind::realistic); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    const std::pair<const char *, ClassKind> hands[] = {{"pen", ClassKind::pen},
                                                        {"pencil_120_150", ClassKind::pencil_dark},
                                                        {"pencil_155_190", ClassKind::pencil_light},
                                                        {"ticks", ClassKind::ticks},
                                                        {"crosses", ClassKind::crosses}};
    for (const auto &[name, kind] : hands)
        benchmark::RegisterBenchmark(
            (std::string("BM_outside_hand/") + name).c_str(),
            [kind = kind](benchmark::State &s) { run_outside(s, Route::flatbed, kind); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
}

const bool registered = (register_outside(), true);

} // namespace
