// Presses of a series of the reference block (every task of it, one of each kind) from a fixed
// seed, as "Генерировать варианты" with the series panel runs them: 50 and 500 variants of HTML
// documents and pictures (also as the command line presses them: the documents put in place on a
// thread of their own), and the series of 50 with the PDF, Moodle and CSV exports fed beside
// the press, in its thread and each on a thread of its own; each on 1, 4 (the default, jobs 0,
// on a machine of four cores or more) and one thread per core building the variants. The PDF of
// a kept series drawn in 1, 2 and 4 parts on as many threads shows what drawing its pages on
// several threads would gain before any joining of the parts.
//
// Counters: variants/s; attempts per written task; bytes written per series; peak_MiB, the
// resident memory's peak during the benchmark; io_floor, the time of writing the same files with
// the same bytes the same way (temporary name, rename) alone, as a share of the press's time;
// with exports, export_wait_ms, the time per series the press's thread spends on them (writing
// them, or waiting for a full queue and the last pages), and cpu_ms, the processor time of all
// threads per series.
#include "core/files.h"
#include "core/pending_file.h"
#include "core/services.h"
#include "exports/background_export.h"
#include "exports/csv_key_export.h"
#include "exports/moodle_export.h"
#include "exports/pdf_export.h"
#include "platform/canvas_qt.h"
#include "platform/gui_app.h"
#include "store/series_store.h"
#include "tasks/project_tables.h"
#include "variants/html_documents.h"
#include "variants/press.h"
#include "window/window_ops.h"
#include "window/window_press.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace varitask;
namespace fs = std::filesystem;

const fs::path reference_block =
    fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "variants" / "reference.zbk";
constexpr std::uint64_t seed = 5;

/// A folder of its own under the temporary folder, removed at the end.
class Folder {
public:
    explicit Folder(const std::string &name) {
        std::random_device device;
        path_ = fs::temp_directory_path() / ("varitask-bench-" + name + "-" + std::to_string(device()));
        fs::create_directories(path_ / "ImageF");
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

/// The window's state with the reference block opened, every task of it in the project and the
/// series panel set to `variants`.
WindowState reference_project(int variants) {
    WindowState s;
    start_up(s, "21.12.2005");
    s.Text4 = path_text(reference_block);
    s.Text8 = "0";
    complete_block_opening(s);
    for (int t = 1; t <= static_cast<int>(s.engine.kol); ++t)
        s.form.Check1[t - 1].ticked = true;
    s.form.Check2.ticked = true;
    add_to_project(s);
    s.form.Check4.ticked = true;
    s.form.Text5.caption = std::to_string(variants);
    return s;
}

/// The resident memory's peak starts again from what is resident now (Linux: clear_refs 5), after
/// the heap has given back what earlier benchmarks freed.
void reset_peak_memory() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// The resident memory's peak in MiB (VmHWM).
double peak_memory_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

std::uintmax_t size_of(const fs::path &file) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

/// Seconds to write as many bytes to as many files again, one write per entry of the list as the
/// press made them (under a temporary name, then renamed), into another folder.
double io_floor_seconds(const std::vector<fs::path> &written, const fs::path &from) {
    std::vector<std::pair<fs::path, std::size_t>> files;
    std::size_t largest = 0;
    for (const fs::path &file : written) {
        files.emplace_back(fs::relative(file, from), static_cast<std::size_t>(size_of(file)));
        largest = std::max(largest, files.back().second);
    }
    const std::string bytes(largest, 'x');
    Folder floor("floor");
    auto start = std::chrono::steady_clock::now();
    for (const auto &[name, size] : files) {
        fs::path target = floor.path() / name;
        PendingFiles file;
        file.add(target, std::string_view(bytes).substr(0, size));
        file.commit();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using ExportSet = std::vector<std::unique_ptr<SeriesSink>>;

enum Which { all_three, pdf_only, moodle_only, csv_only };

/// The exports of a series into `folder`: all three, or one of them.
ExportSet open_exports(const fs::path &folder, Which which = all_three) {
    ExportSet exports;
    if (which == all_three || which == pdf_only)
        exports.push_back(pdf_export(folder / "series.pdf"));
    if (which == all_three || which == moodle_only)
        exports.push_back(moodle_export(folder / "series.xml", "reference"));
    if (which == all_three || which == csv_only)
        exports.push_back(csv_key_export(folder / "series.csv"));
    return exports;
}

/// How a press takes its exports: none, written in the press's thread, or each on a thread of its own.
enum class Exports { none, inline_, background };

/// A sink that keeps a copy of every variant, for the exports alone.
class Keep final : public SeriesSink {
public:
    void add(const Variant &v) override { variants.push_back(v); }
    void complete() override {}
    std::vector<fs::path> commit() override { return {}; }
    std::vector<Variant> variants;
};

/// A sink that counts what the press built and how long the exports held the press's thread.
class Timed final : public SeriesSink {
public:
    Timed(const ExportSet &exports, double &seconds, double &attempts, double &tasks)
        : exports_(exports), seconds_(seconds), attempts_(attempts), tasks_(tasks) {}
    void add(const Variant &v) override {
        auto adding = std::chrono::steady_clock::now();
        for (const auto &e : exports_)
            e->add(v);
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - adding).count();
        for (const VariantTask &t : v.tasks)
            if (t.written) {
                attempts_ += t.attempts;
                ++tasks_;
            }
    }
    void complete() override {
        auto finishing = std::chrono::steady_clock::now();
        for (const auto &e : exports_)
            e->complete();
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - finishing).count();
    }
    std::vector<fs::path> commit() override {
        std::vector<fs::path> files;
        for (const auto &e : exports_)
            for (fs::path &f : e->commit())
                files.push_back(std::move(f));
        return files;
    }

private:
    const ExportSet &exports_;
    double &seconds_, &attempts_, &tasks_;
};

/// Presses the series of `state.range(0)` variants on `state.range(1)` threads (0: one per
/// core), with the exports when asked.
void run_press(benchmark::State &state, Exports how) {
    const bool with_exports = how != Exports::none;
    ensure_gui_application();
    const int variants = static_cast<int>(state.range(0));
    const WindowState start = reference_project(variants);
    Folder work("work"), out("exports");
    QtCanvas canvas;
    Services services{&canvas, work.path()};

    reset_peak_memory();
    PressOutcome last;
    std::vector<fs::path> exported;
    double attempts = 0, tasks = 0, seconds = 0, export_seconds = 0;
    std::clock_t cpu_start = std::clock();
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        WindowState s = start;
        ExportSet exports = with_exports ? open_exports(out.path()) : ExportSet{};
        if (how == Exports::background)
            exports = in_background(std::move(exports));
        attempts = tasks = 0;
        Timed timed(exports, export_seconds, attempts, tasks);
        WindowPress press;
        press.seed = seed;
        press.jobs = static_cast<int>(state.range(1));
        press.exports = {&timed};
        press.pictures = [] { return std::make_unique<QtCanvas>(); };
        last = press_command3(s, services, press);
        if (!last.refusal.empty()) {
            state.SkipWithError(last.refusal.c_str());
            return;
        }
        exported = last.exported;
        exports.clear(); // the workers joined
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    double peak = peak_memory_mib();
    double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC /
                    static_cast<double>(state.iterations());

    std::uintmax_t bytes = 0;
    for (const fs::path &file : last.written)
        bytes += size_of(file);
    std::uintmax_t export_bytes = 0;
    for (const fs::path &file : exported)
        export_bytes += size_of(file);
    double press_seconds = seconds / static_cast<double>(state.iterations());

    state.SetItemsProcessed(state.iterations() * last.variants_written);
    state.counters["variants/s"] =
        benchmark::Counter(static_cast<double>(last.variants_written) / press_seconds);
    state.counters["attempts/task"] = tasks > 0 ? attempts / tasks : 0;
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes + export_bytes),
                                                 benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    if (with_exports) {
        state.counters["export_bytes"] = benchmark::Counter(
            static_cast<double>(export_bytes), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
        // The press's thread held up by the exports: writing them, or waiting for a full queue and
        // the last pages; the rest of the wall time is the press's own.
        state.counters["export_wait_ms"] = 1000 * export_seconds / static_cast<double>(state.iterations());
        state.counters["cpu_ms"] = cpu_ms;
    }
    state.counters["peak_MiB"] = peak;
    if (!with_exports)
        state.counters["io_floor"] = io_floor_seconds(last.written, work.path()) / press_seconds;
}

void press_html(benchmark::State &state) {
    run_press(state, Exports::none);
}
/// The HTML press as `varitask build` makes it: the documents written and put in place on a thread
/// of their own while the press's thread goes on, each variant counted once its files are in place.
void press_html_command_line(benchmark::State &state) {
    ensure_gui_application();
    PressRequest request = window_press_request(reference_project(static_cast<int>(state.range(0))), true);
    request.seed = seed;
    request.jobs = static_cast<int>(state.range(1));
    Folder work("work");
    std::filesystem::create_directories(work.path() / "ImageF");
    QtCanvas canvas;
    reset_peak_memory();
    PressOutcome last;
    std::vector<fs::path> written;
    for (auto _ : state) {
        {
            HtmlDocuments html(work.path(), canvas);
            html.write_on_own_thread();
            PressHooks hooks;
            hooks.pictures = [] { return std::make_unique<QtCanvas>(); };
            last = press_series(request, work.path(), {&html}, hooks);
            written = html.take_written();
        }
        if (!last.refusal.empty()) {
            state.SkipWithError(last.refusal.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * last.variants_written);
    std::uintmax_t bytes = 0;
    for (const fs::path &file : written)
        bytes += size_of(file);
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kDefaults,
                                                 benchmark::Counter::kIs1024);
    state.counters["peak_MiB"] = peak_memory_mib();
}
void press_html_and_exports(benchmark::State &state) {
    run_press(state, Exports::inline_);
}
void press_html_and_background_exports(benchmark::State &state) {
    run_press(state, Exports::background);
}

/// The exports alone: a kept series fed to the writers (all three, the PDF, the bank or the CSV
/// key) and finished.
void exports_of_kept_series(benchmark::State &state) {
    ensure_gui_application();
    WindowState s = reference_project(static_cast<int>(state.range(0)));
    Folder work("work"), out("exports");
    QtCanvas canvas;
    Services services{&canvas, work.path()};
    Keep kept;
    WindowPress press;
    press.seed = seed;
    press.exports = {&kept};
    PressOutcome pressed = press_command3(s, services, press);
    if (!pressed.refusal.empty()) {
        state.SkipWithError(pressed.refusal.c_str());
        return;
    }
    reset_peak_memory();
    std::vector<fs::path> exported;
    for (auto _ : state) {
        ExportSet exports = open_exports(out.path(), static_cast<Which>(state.range(1)));
        for (const Variant &v : kept.variants)
            for (const auto &e : exports)
                e->add(v);
        exported = finish_all(exports);
    }
    std::uintmax_t bytes = 0;
    for (const fs::path &file : exported)
        bytes += size_of(file);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kept.variants.size()));
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kDefaults,
                                                 benchmark::Counter::kIs1024);
    state.counters["peak_MiB"] = peak_memory_mib();
}

/// The kept series into pupils' copies and key cut in state.range(0) parts of consecutive
/// variants, each part a PDF of its own on a thread of its own: what drawing the pages on several
/// threads would cost before the parts are joined into one file (1: the one PDF of today).
void pdf_in_parts(benchmark::State &state) {
    ensure_gui_application();
    const int parts = static_cast<int>(state.range(0));
    WindowState s = reference_project(50);
    Folder work("work"), out("exports");
    QtCanvas canvas;
    Services services{&canvas, work.path()};
    Keep kept;
    WindowPress press;
    press.seed = seed;
    press.exports = {&kept};
    PressOutcome pressed = press_command3(s, services, press);
    if (!pressed.refusal.empty()) {
        state.SkipWithError(pressed.refusal.c_str());
        return;
    }
    const std::size_t count = kept.variants.size();
    for (auto _ : state) {
        ExportSet exports;
        for (int p = 0; p < parts; ++p)
            exports.push_back(pdf_export(out.path() / ("part" + std::to_string(p) + ".pdf")));
        exports = in_background(std::move(exports));
        for (std::size_t i = 0; i < count; ++i)
            exports[i * static_cast<std::size_t>(parts) / count]->add(kept.variants[i]);
        finish_all(exports);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

/// The 50 variants of the reference project, kept for the exports; false (the benchmark skipped)
/// when the press refuses.
bool keep_series(benchmark::State &state, Keep &kept) {
    WindowState s = reference_project(50);
    Folder work("work");
    QtCanvas canvas;
    Services services{&canvas, work.path()};
    WindowPress press;
    press.seed = seed;
    press.exports = {&kept};
    PressOutcome pressed = press_command3(s, services, press);
    if (!pressed.refusal.empty())
        state.SkipWithError(pressed.refusal.c_str());
    return pressed.refusal.empty();
}

/// The kept series of 50 into the pupils' copies and the key, over and over to state.range(2)
/// variants in all, the copies' pages drawn on state.range(1) threads (0: the default), with
/// answer sheets when state.range(0) is 1. The pages are written as they come: the peak memory of
/// a long series stays that of a short one.
void pdf_threads(benchmark::State &state) {
    ensure_gui_application();
    Folder out("exports");
    Keep kept;
    if (!keep_series(state, kept))
        return;
    PdfSheets sheets;
    sheets.on = state.range(0) != 0;
    sheets.series = "BENCH";
    const std::int64_t count = state.range(2);
    reset_peak_memory();
    for (auto _ : state) {
        ExportSet exports;
        exports.push_back(pdf_export(out.path() / "series.pdf", sheets, static_cast<int>(state.range(1))));
        exports = in_background(std::move(exports));
        for (std::int64_t i = 0; i < count; ++i)
            exports.front()->add(kept.variants[static_cast<std::size_t>(i) % kept.variants.size()]);
        finish_all(exports);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(size_of(out.path() / "series.pdf")),
                                                 benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["peak_MiB"] = peak_memory_mib();
}

/// The series of 50 with the PDF, and with the PDF printing answer sheets and the series store
/// beside it (state.range(0): 0 the PDF alone, 1 with sheets and store).
void press_with_sheets(benchmark::State &state) {
    ensure_gui_application();
    const bool sheets = state.range(0) != 0;
    const WindowState start = reference_project(50);
    Folder work("work"), out("exports");
    QtCanvas canvas;
    PressRequest request;
    request.blocks = project_blocks(start.engine);
    request.date = "21.12.2005";
    request.count = 50;
    request.seed = seed;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(out.path() / "series.vtseries", ec);
        HtmlDocuments html(work.path(), canvas);
        PdfSheets pdf_sheets;
        pdf_sheets.on = sheets;
        pdf_sheets.series = series_id(request, seed);
        auto pdf = pdf_export(out.path() / "series.pdf", pdf_sheets);
        std::optional<StoreSink> store;
        std::vector<SeriesSink *> sinks{&html};
        if (sheets) {
            store.emplace(out.path() / "series.vtseries", request, seed, false, true);
            sinks.push_back(&*store);
        }
        sinks.push_back(pdf.get());
        PressHooks hooks;
        hooks.pictures = [] { return std::make_unique<QtCanvas>(); };
        PressOutcome outcome = press_series(request, work.path(), sinks, hooks);
        if (!outcome.refusal.empty()) {
            state.SkipWithError(outcome.refusal.c_str());
            return;
        }
        if (store)
            store->set_sheets(out.path() / "series.pdf", *pdf_sheets.pages);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}

/// One builder thread per core, as the default was before it became four at most.
const std::int64_t all_cores = std::max(1u, std::thread::hardware_concurrency());

} // namespace

BENCHMARK(press_with_sheets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pdf_threads)
    ->ArgsProduct({{0, 1}, {1, 2, 3, 4, 6}, {50}})
    ->ArgNames({"sheets", "threads", "variants"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(pdf_threads)
    ->ArgsProduct({{1}, {0}, {500, 10000}})
    ->ArgNames({"sheets", "threads", "variants"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(pdf_in_parts)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("parts")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(press_html)
    ->ArgsProduct({{50, 500}, {1, 4, all_cores}})
    ->ArgNames({"variants", "jobs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(press_html_command_line)
    ->ArgsProduct({{50, 500}, {1, 4, all_cores}})
    ->ArgNames({"variants", "jobs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(press_html_and_exports)
    ->ArgsProduct({{50}, {1, 4, all_cores}})
    ->ArgNames({"variants", "jobs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(press_html_and_background_exports)
    ->ArgsProduct({{50}, {1, 4, all_cores}})
    ->ArgNames({"variants", "jobs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(exports_of_kept_series)
    ->ArgsProduct({{50}, {all_three, pdf_only, moodle_only, csv_only}})
    ->ArgNames({"variants", "which"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
