// kv_ur on three templates of different shape, in display mode "n" (all five phases).
#include "core/random_stream.h"
#include "core/state.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"

#include <benchmark/benchmark.h>

namespace {

void run_kv_ur(benchmark::State &state, const char *tpl) {
    varitask::ProgramState s;
    s.display_mode = std::string("n"); // (assigning the literal trips a false -Wrestrict of GCC 12)
    varitask::RandomStream draws(17);
    const std::string line = varitask::fixed_param_line;
    const std::string text = tpl;
    for (auto _ : state)
        benchmark::DoNotOptimize(varitask::kv_ur(s, draws, text, line));
}

void plain_quadratic(benchmark::State &state) {
    run_kv_ur(state, "ax^2+bx+c=0");
}
void product_of_groups(benchmark::State &state) {
    run_kv_ur(state, "(ax+b)(cx+d)=ex^2");
}
void squared_group_with_multiplier(benchmark::State &state) {
    run_kv_ur(state, "a(cx+d)^2+bx=e");
}

} // namespace

BENCHMARK(plain_quadratic);
BENCHMARK(product_of_groups);
BENCHMARK(squared_group_with_multiplier);
