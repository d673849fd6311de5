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
// OUTSIDE_DUMP=1 lists every silent error, flagged box and flagged sheet with its truth, and
// after each set a tally of what flagged its sheets (OUTSIDE_TALLY=1: the tally alone);
// OUTSIDE_KEEP=DIR writes the scan files there to look at; OUTSIDE_SEED=N fills other sheets.
#include "grading/grading.h"
#include "outside/outside_scans.h"
#include "platform/gui_app.h"
#include "sheets/box_name.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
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
const bool tally_causes = dump || std::getenv("OUTSIDE_TALLY") != nullptr;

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

/// OUTSIDE_SEED=N fills other sheets (the usual ones: 26), on which no level was drawn.
unsigned outside_seed() {
    const char *seed = std::getenv("OUTSIDE_SEED");
    return seed != nullptr ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 26;
}

const std::vector<ScanFile> &scans_of(Route route, ClassKind kind) {
    static std::map<std::pair<Route, ClassKind>, std::vector<ScanFile>> made;
    auto it = made.find({route, kind});
    if (it == made.end()) {
        it = made.emplace(std::make_pair(route, kind),
                          make_scans(*the_class().printed, route, kind, 40, outside_seed()))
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
        "near_sides %.3f far_arms %d",
        m.darkness, m.dark, m.solid, m.light, m.beside, m.cross, m.crossed_out, m.cover, m.ink, m.span_x,
        m.span_y, m.joined, m.cover_core, m.cover_outside, m.away, m.grain, m.near_arms, m.near_sides,
        m.far_arms);
    return line;
}

std::string hand_key(const std::string &hand) {
    return hand == "pen" ? "pen" : hand == "pencil 120-150" ? "pencil_dark" : "pencil_light";
}

const char *kind_name(ClassKind kind) {
    switch (kind) {
    case ClassKind::realistic:
        return "class";
    case ClassKind::pen:
        return "pen";
    case ClassKind::pencil_dark:
        return "pencil 120-150";
    case ClassKind::pencil_light:
        return "pencil 155-190";
    case ClassKind::ticks:
        return "ticks";
    case ClassKind::crosses:
        return "crosses";
    }
    return "";
}

/// The row of a task box: its position for an ordered key, else the task as a whole.
std::string row_of(const std::string &option) {
    const std::size_t colon = option.find(':');
    return colon == std::string::npos ? "" : option.substr(0, colon);
}

/// What made a graded sheet one for the teacher, by the truth of its unclear boxes: a cause per
/// flagged box (its mark, the hand, and what stands beside it in its row), the pupil's number, an
/// open answer not judged, the page's note.
std::set<std::string> flag_causes(const varitask::SeriesStore::PageReading &r, const varitask::SheetGrade &g,
                                  const varitask::SheetLayout &layout, const SheetTruth &truth) {
    std::set<std::string> causes;
    if (!r.note.empty())
        causes.insert("page note: " + r.note);
    if (!g.pupil)
        causes.insert("pupil number");
    std::map<std::pair<std::string, std::string>, const BoxTruth *> truth_of;
    for (const BoxTruth &b : truth.boxes)
        truth_of[{std::to_string(b.task), b.option}] = &b;
    for (const varitask::TaskGrade &t : g.tasks) {
        if (!t.flagged)
            continue;
        if (!t.note.empty())
            causes.insert("open answer: " + t.note);
        const std::string task = std::to_string(t.task);
        const auto key = layout.key.find(t.task);
        for (const varitask::SeriesStore::BoxReading &b : r.boxes) {
            if (b.task != task || b.state != "flagged")
                continue;
            const auto it = truth_of.find({b.task, b.option});
            if (it == truth_of.end())
                continue;
            const BoxTruth &bt = *it->second;
            if (bt.teacher) {
                causes.insert(std::string("teacher's ") + mark_name(bt.mark));
                continue;
            }
            // The rest of its row.
            int meant_in_row = 0;
            bool stray_beside = false, taken_back_beside = false;
            for (const BoxTruth &o : truth.boxes) {
                if (o.task != bt.task || row_of(o.option) != row_of(bt.option))
                    continue;
                meant_in_row += meant(o.mark);
                if (&o != &bt) {
                    stray_beside |= o.mark == Mark::dot || o.mark == Mark::stray;
                    taken_back_beside |= o.mark == Mark::erased || o.mark == Mark::crossed_out;
                }
            }
            const int asks = key == layout.key.end()               ? 0
                             : varitask::is_ordered_box(bt.option) ? 1
                                                                   : static_cast<int>(key->second.size());
            std::string cause = mark_name(bt.mark);
            if (bt.mark == Mark::none)
                cause = r.note.empty() ? "blank box" : "blank box, 1-bit page";
            else if (meant(bt.mark) && meant_in_row > asks)
                cause = "double mark";
            else if (meant(bt.mark) && stray_beside)
                cause += " beside a dot/stray";
            else if (meant(bt.mark) && taken_back_beside)
                cause += " beside an answer taken back";
            causes.insert(cause + " (" + hand_key(truth.hand) + ")");
        }
    }
    return causes;
}

/// Sheets a cause is found on, and those it alone flagged (what a rule for it would take back).
struct CauseTally {
    int sheets = 0, alone = 0;
};

void run_outside(benchmark::State &state, Route route, ClassKind kind) {
    cv::setNumThreads(1);
    ClassPrint &c = the_class();
    const std::vector<ScanFile> &files = scans_of(route, kind);
    varitask::SeriesStore store = varitask::SeriesStore::open(c.printed->store());
    const varitask::SheetLayout frame_of = *store.sheet_layout(1, 1);
    double pages = 0, sheets = 0, identified = 0, wrong_variant = 0, wrong_pupil = 0, marked = 0, silent = 0,
           flagged = 0;
    std::map<std::string, double> silent_by_hand;
    std::map<std::string, CauseTally> tally;
    std::map<std::string, std::pair<int, int>> flagged_by_hand; // hand → flagged, sheets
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
                ++flagged_by_hand[hand_key(truth.hand)].second;
                if (g.needs_review()) {
                    ++flagged_by_hand[hand_key(truth.hand)].first;
                    const std::set<std::string> causes = flag_causes(r, g, layout, truth);
                    for (const std::string &cause : causes) {
                        ++tally[cause].sheets;
                        tally[cause].alone += causes.size() == 1;
                    }
                    if (causes.empty())
                        ++tally["(none found)"].alone;
                }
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
    if (tally_causes) {
        std::fprintf(stderr,
                     "%s, %s: flagged sheets by cause (sheets with it / flagged by it alone), of %.0f:\n",
                     kind_name(kind), route_name(route), identified);
        std::vector<std::pair<std::string, CauseTally>> order(tally.begin(), tally.end());
        std::sort(order.begin(), order.end(),
                  [](const auto &a, const auto &b) { return a.second.sheets > b.second.sheets; });
        for (const auto &[cause, t] : order)
            std::fprintf(stderr, "  %3d %3d  %s\n", t.sheets, t.alone, cause.c_str());
        for (const auto &[hand, n] : flagged_by_hand)
            std::fprintf(stderr, "  hand %s: %d of %d sheets flagged\n", hand.c_str(), n.first, n.second);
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
