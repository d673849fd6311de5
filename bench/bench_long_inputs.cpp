// Every text engine on inputs of 1, 10 and 100 KB (a teacher's paste gone wrong): the counter
// s_per_KB is the time per kilobyte of input, so work that grows faster than the text shows as
// a counter that grows with the size. Each input is the shape that costs the engine most that
// we know of; refusals count as work done (the engines refuse what their tables cannot hold).
#include "core/drawing.h"
#include "core/number_text.h"
#include "core/random_stream.h"
#include "core/refused.h"
#include "core/services.h"
#include "core/state.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"
#include "fractions/dr_ur.h"
#include "placeholders/fraction_reduction.h"
#include "placeholders/otv_drob.h"
#include "placeholders/scan_placeholders.h"
#include "placeholders/zalepa.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

using namespace varitask;

/// `unit` repeated to `kb` kilobytes, between `head` and `tail`.
std::string repeated(const std::string &head, const std::string &unit, const std::string &tail, long kb) {
    std::string text = head;
    while (text.size() + tail.size() < static_cast<std::size_t>(kb) * 1024)
        text += unit;
    return text + tail;
}

/// Runs `call` on the input of every size; a refusal is an answer too.
void run(benchmark::State &state, const std::function<std::string(long kb)> &make,
         const std::function<void(const std::string &)> &call) {
    long kb = state.range(0);
    std::string input = make(kb);
    for (auto _ : state) {
        try {
            call(input);
        } catch (const Refused &) {
        }
    }
    state.counters["s_per_KB"] = benchmark::Counter(
        static_cast<double>(kb), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

ProgramState tables_state() {
    ProgramState s;
    for (std::size_t k = 1; k <= 9; ++k) {
        s.coef_A0[k] = static_cast<double>(k);
        s.coef_A1[k] = -static_cast<double>(k);
        s.coef_A2[k] = 0.5 * static_cast<double>(k);
        s.coef_As[k] = static_cast<float>(k);
    }
    return s;
}

// Block files: one question line of many quoted fields, and a record searched through many lines.
void block_quoted_fields(benchmark::State &state) {
    run(
        state,
        [](long kb) {
            return repeated("t|1\r\n1\r\n!", "\"a\",", "\r\n&x=1\r\n%p\r\n$kv_urv\r\nnd\r\nend\r\n", kb);
        },
        [](const std::string &text) {
            FieldReader reader = FieldReader::from_text(text, "bench.zbk", FieldMode::block);
            read_preview_record(reader, 1);
        });
}
void block_long_search(benchmark::State &state) {
    run(
        state,
        [](long kb) {
            return repeated("t|1\r\n", "!text\r\n", "1\r\n&x=1\r\n%p\r\n$kv_urv\r\nnd\r\nend\r\n", kb);
        },
        [](const std::string &text) {
            FieldReader reader = FieldReader::from_text(text, "bench.zbk", FieldMode::block);
            read_builder_record(reader, 1);
        });
}

// The parameter line.
void param_line_long(benchmark::State &state) {
    run(
        state,
        [](long kb) {
            return repeated("a=1", "0", ";as=1;b=1;bs=1;c=1;cs=1;d=1;ds=1;e=1;es=1;f=1;fs=1;g=1;gs=1;", kb);
        },
        [](const std::string &line) { benchmark::DoNotOptimize(read_param_line(line)); });
}

// kv_ur: placeholder x terms (each scanned the whole template once), and x terms whose
// coefficient walks back to a placeholder.
void kv_ur_placeholder_terms(benchmark::State &state) {
    ProgramState s = tables_state();
    RandomStream draws;
    s.display_mode = std::string("n");
    run(
        state, [](long kb) { return repeated("", "+A01x", "=0", kb); },
        [&](const std::string &tpl) { benchmark::DoNotOptimize(kv_ur(s, draws, tpl, fixed_param_line)); });
}
void kv_ur_number_run(benchmark::State &state) {
    ProgramState s = tables_state();
    RandomStream draws;
    s.display_mode = std::string("n");
    run(
        state, [](long kb) { return repeated("x=A", "1x", "", kb); },
        [&](const std::string &tpl) { benchmark::DoNotOptimize(kv_ur(s, draws, tpl, fixed_param_line)); });
}

// dr_ur: one long numerator, and in document mode a numerator of many "{" (its factor text).
void dr_ur_long_numerator(benchmark::State &state) {
    ProgramState s;
    RandomStream draws;
    RecordingCanvas canvas("/bench");
    Services services{&canvas, "/bench"};
    run(
        state,
        [](long kb) { return repeated("{ch}{12/", "x+a", "}{zn}{12/x+b}{dr/=}{ch}{12/1}{zn}{1}{dr/ }", kb); },
        [&](const std::string &expr) {
            benchmark::DoNotOptimize(dr_ur(s, services, draws, expr, fixed_param_line));
        });
}
void dr_ur_document_braces(benchmark::State &state) {
    ProgramState s;
    RandomStream draws;
    s.kl_pic = 1;
    RecordingCanvas canvas("/bench");
    Services services{&canvas, "/bench"};
    run(
        state, [](long kb) { return repeated("{ch}{12/", "{", "}{zn}{12/x+b}{dr/=}", kb); },
        [&](const std::string &expr) {
            benchmark::DoNotOptimize(dr_ur(s, services, draws, expr, fixed_param_line));
        });
}

// The placeholder scanner: chains that are never closed, and chains closed at the end.
void scan_open_chains(benchmark::State &state) {
    ProgramState s = tables_state();
    run(
        state, [](long kb) { return repeated("", "A01/sA02 ", "<br>", kb); },
        [&](const std::string &text) {
            benchmark::DoNotOptimize(scan_placeholders(s, text, ScanMode::question));
        });
}
void scan_closed_chains(benchmark::State &state) {
    ProgramState s = tables_state();
    run(
        state, [](long kb) { return repeated("", "A01/sA02/p3 ", "}<br>", kb); },
        [&](const std::string &text) {
            benchmark::DoNotOptimize(scan_placeholders(s, text, ScanMode::answer));
        });
}

// ... placeholders with neither a blank nor a command after them, and chains with a table name
// right after their "}".
void scan_bare_placeholders(benchmark::State &state) {
    ProgramState s = tables_state();
    run(
        state, [](long kb) { return repeated("", "A01x", "<br>", kb); },
        [&](const std::string &text) {
            benchmark::DoNotOptimize(scan_placeholders(s, text, ScanMode::question));
        });
}
void scan_chains_next_to_chains(benchmark::State &state) {
    ProgramState s = tables_state();
    run(
        state, [](long kb) { return repeated("", "xA01/m/s2}", "<br>", kb); },
        [&](const std::string &text) {
            benchmark::DoNotOptimize(scan_placeholders(s, text, ScanMode::answer));
        });
}

// zalepa: letters and placeholders, each replaced in the text.
void zalepa_letters(benchmark::State &state) {
    ProgramState s;
    RandomStream draws;
    run(
        state, [](long kb) { return repeated("", "+ax", "=0", kb); },
        [&](const std::string &tpl) {
            std::string a = tpl;
            benchmark::DoNotOptimize(zalepa(s, draws, a, fixed_param_line));
        });
}
void zalepa_placeholders(benchmark::State &state) {
    ProgramState s = tables_state();
    RandomStream draws;
    run(
        state, [](long kb) { return repeated("", "+A01/sA02}", "=0", kb); },
        [&](const std::string &tpl) {
            std::string a = tpl;
            benchmark::DoNotOptimize(zalepa(s, draws, a, fixed_param_line));
        });
}

// otv_drob: fractions with zero numerators and fractions to reduce (fraction mode), and an answer
// full of "&nbsp;" with no formula segment.
void otv_drob_zero_fractions(benchmark::State &state) {
    run(
        state,
        [](long kb) { return repeated("", "{ch}{12/0}{zn}{12/5}{dr/+}{ch}{12/6x}{zn}{12/4}{dr/+}", "", kb); },
        [](const std::string &text) { benchmark::DoNotOptimize(reduce_fractions(text)); });
}
void otv_drob_reduced_fractions(benchmark::State &state) {
    run(
        state, [](long kb) { return repeated("", "{ch}{12/6x}{zn}{12/4}{dr/+}", "", kb); },
        [](const std::string &text) { benchmark::DoNotOptimize(reduce_fractions(text)); });
}
void otv_drob_restarts(benchmark::State &state) {
    // Before every zero a fraction that a pass from the beginning would not find as it left it.
    run(
        state, [](long kb) { return repeated("", "{ch}{12/6x}{zn}{12+}{ch}{12/0}{zn}{12/5}{dr/+}", "", kb); },
        [](const std::string &text) { benchmark::DoNotOptimize(reduce_fractions(text)); });
}
void otv_drob_nbsp(benchmark::State &state) {
    ProgramState s = tables_state();
    RandomStream draws;
    s.display_mode = std::string("o");
    RecordingCanvas canvas("/bench");
    Services services{&canvas, "/bench"};
    run(
        state, [](long kb) { return repeated("", "x&nbsp;", "  ", kb); },
        [&](const std::string &text) {
            std::string otv_x = text;
            benchmark::DoNotOptimize(otv_drob(s, services, draws, otv_x, 0));
        });
}

// tochka: decimal points after blanks, each one gaining its zero.
void tochka_points(benchmark::State &state) {
    run(
        state, [](long kb) { return repeated("", " .5", "", kb); },
        [](const std::string &text) { benchmark::DoNotOptimize(tochka(text)); });
}

} // namespace

#define LONG_INPUT(fn) BENCHMARK(fn)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)
LONG_INPUT(block_quoted_fields);
LONG_INPUT(block_long_search);
LONG_INPUT(param_line_long);
LONG_INPUT(kv_ur_placeholder_terms);
LONG_INPUT(kv_ur_number_run);
LONG_INPUT(dr_ur_long_numerator);
LONG_INPUT(dr_ur_document_braces);
LONG_INPUT(scan_open_chains);
LONG_INPUT(scan_closed_chains);
LONG_INPUT(scan_bare_placeholders);
LONG_INPUT(scan_chains_next_to_chains);
LONG_INPUT(zalepa_letters);
LONG_INPUT(zalepa_placeholders);
LONG_INPUT(otv_drob_zero_fractions);
LONG_INPUT(otv_drob_reduced_fractions);
LONG_INPUT(otv_drob_restarts);
LONG_INPUT(otv_drob_nbsp);
LONG_INPUT(tochka_points);
