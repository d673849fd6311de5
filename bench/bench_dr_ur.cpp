// One dr_ur call in document mode: letters, layout, drawing on the Qt canvas, factor_table rows
// (one kv_ur each) and both picture files written (the numbered picture and www_1.bmp).
#include "core/random_stream.h"
#include "core/state.h"
#include "engine/param_line.h"
#include "fractions/dr_ur.h"
#include "platform/canvas_qt.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void run_dr_ur(benchmark::State &state, const char *a) {
    std::filesystem::path workdir = std::filesystem::temp_directory_path() / "varitask-bench-dr_ur";
    std::filesystem::create_directories(workdir / "ImageF");
    varitask::QtCanvas canvas;
    varitask::Services services{&canvas, workdir};
    varitask::ProgramState s;
    s.kl_pic = 1;
    s.n_pic = 1;
    varitask::RandomStream draws(17);
    const std::string text = a, line = varitask::fixed_param_line;
    for (auto _ : state)
        benchmark::DoNotOptimize(varitask::dr_ur(s, services, draws, text, line));
    std::filesystem::remove_all(workdir);
}

// (x + b)/(cx + d) = (ax)/(x - a) + f: two text lines, three fractions
void two_line_fractions(benchmark::State &state) {
    run_dr_ur(state,
              "{ch}{12/x + b}{zn}{12/cx + d}{dr/=}{ch}{12/ax}{zn}{12/x-a}{dr/+}{ch}{12/f}{zn}{1}{dr/ }");
}

// root of (x + a) = x - c: one line of plain terms with a segment root
void one_line_root(benchmark::State &state) {
    run_dr_ur(state, "{ch}{12/sq/x+a}{zn}{1}{dr/=}{ch}{12/x+c}{zn}{1}{dr/ }");
}

} // namespace

BENCHMARK(two_line_fractions)->Unit(benchmark::kMicrosecond);
BENCHMARK(one_line_root)->Unit(benchmark::kMicrosecond);
