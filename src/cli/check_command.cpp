#include "cli/commands.h"

#include "checks/equation_answers.h"
#include "checks/inequality_answers.h"
#include "checks/instance_checks.h"
#include "checks/quality.h"
#include "cli/common.h"
#include "cli/project_setup.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/number_text.h"
#include "core/refused.h"
#include "exports/plain_text.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"
#include "tasks/task_kinds.h"
#include "variants/attempts.h"
#include "variants/build_variant.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

namespace varitask::cli {
namespace {

struct CheckArgs {
    std::vector<std::string> files;
    int runs = 50;
    bool strict = false;
    DrawOptions draws;
};

/// What a task author learns of one task.
struct TaskReport {
    // Instances built, which falls short of the runs asked for when the faults stop the loop
    // early.
    int built = 0;
    // Sum of the attempts the built instances took, so built / attempts is the acceptance rate.
    long attempts = 0;
    std::string sample;
    // Texts without file or task number; check_block puts those in front when it prints them.
    std::vector<std::string> faults;
    checks::TaskQuality quality;
};

/// The keyed answer against the shown equation, read as the pupil reads it (tasks whose
/// equation stands as text in the expression cell). Empty when they agree.
std::string check_shown_answer(const VariantTask &t, bool restricted) {
    // An empty result also stands for an instance this check does not cover, so it is no proof
    // that the answer was compared.
    if (!t.expression_cell || t.display_mode == "o")
        return {};
    const TaskKind *kind = find_task_kind(t.keyword);
    checks::AcceptedAnswer accepted{t.answer_rule, t.precision,     t.option_mode,
                                    t.answer,      t.second_answer, restricted};
    // Systems are sorted out before the reading of a single equation below. A keyword with no
    // known kind gives a null pointer, matches none of these cases and is read as a single
    // equation.
    if (kind != nullptr && kind->system && kind->engine == KindEngine::kv_ur)
        return checks::verify_system_answer(t.expression, accepted);
    if (kind != nullptr && kind->system && kind->engine == KindEngine::inequality)
        return checks::verify_inequality_system_answer(t.expression, accepted);
    if (kind != nullptr && kind->engine == KindEngine::dr_ur)
        return {}; // a formula picture: no text to read back
    // A text that cannot be read back is reported as a fault too, through the reader's own error.
    checks::ShownEquation eq = checks::read_shown_equation(t.expression);
    return eq.ok() ? checks::verify_answer(eq, accepted) : eq.error;
}

TaskReport check_task(const std::string &file, int task, int runs, bool restricted, RandomStream &draws) {
    TaskReport report;
    ProgramState project;
    open_block_project(project, file, {task}, false);
    for (int run = 0; run < runs; ++run) {
        ProgramState s = project;
        Variant v = build_variant(s, draws, "varitask-check", false, false, {});
        const VariantTask &t = v.tasks.at(0);
        ++report.built;
        report.attempts += t.attempts;
        if (report.sample.empty())
            report.sample = t.answer;
        std::vector<std::string> options_read;
        for (const Content &option : t.content.options)
            options_read.push_back(plain_text(option, v));
        for (std::string &fault : checks::instance_faults(t, options_read))
            report.faults.push_back(std::move(fault));
        report.quality.add(t, v.pictures);
        if (std::string wrong = check_shown_answer(t, restricted); !wrong.empty())
            report.faults.push_back(wrong);
        if (report.faults.size() > 3)
            break;
    }
    return report;
}

/// The quality line of a task: its distinct instances, then a WARNING (a FAULT when strict) per
/// finding with an example instance. False when a finding counts as a fault.
bool print_quality(const std::string &where, const checks::TaskQuality &quality, bool strict) {
    std::cout << where << ": " << quality.distinct() << " distinct questions in " << quality.runs()
              << " runs";
    if (quality.runs() >= checks::QualityRules::class_size)
        std::cout << " (" << quality.in_a_class() << " in the first " << checks::QualityRules::class_size
                  << ")";
    std::cout << ", the most frequent in " << std::lround(100 * quality.top_share()) << "%\n";
    if (std::string note = quality.class_note(); !note.empty())
        std::cout << where << ": note: " << note << '\n';
    std::vector<checks::QualityFinding> findings = quality.findings();
    for (const checks::QualityFinding &f : findings) {
        std::cout << where << ": " << (strict ? "FAULT" : "WARNING") << ": " << f.what << ": " << f.detail
                  << '\n';
        if (!f.example.empty())
            std::cout << where << ":   example: " << f.example << '\n';
    }
    return !strict || findings.empty();
}

/// Checks one block; false when a task cannot be built or shows a fault.
bool check_block(const std::string &file, int runs, bool strict, RandomStream &draws) {
    bool sound = true;
    BlockHeader header;
    try {
        header = read_block_header(std::filesystem::path(file));
    } catch (const Refused &refused) {
        std::cout << file << ": FAULT: " << refused.what() << '\n';
        return false;
    }
    std::cout << file << ": " << to_utf8(header.topic) << ", " << header.count << " tasks\n";
    for (int t = 1; t <= static_cast<int>(header.count); ++t) {
        std::ostringstream line;
        line << file << " task " << t << ": ";
        try {
            FieldReader reader(std::filesystem::path(file), FieldMode::block);
            read_block_header(reader);
            TaskRecord record = read_builder_record(reader, t);
            const std::string &kind = record.type.keyword;
            line << to_utf8(kind) << ", ";
            if (!is_built_kind(kind)) {
                std::cout << line.str() << "skipped (this kind is not written into variants)\n";
                continue;
            }
            // Only a restriction segment (ended by "|") can drop a root.
            bool restricted = record.restriction != "nd" && record.restriction.find('|') != std::string::npos;
            if (!restricted && record.restriction != "nd")
                std::cout << file << " task " << t << ": note: the restriction line reads \""
                          << to_utf8(record.restriction)
                          << "\" after its marker and restricts nothing; write a marker first (*nd)\n";
            TaskReport report = check_task(file, t, runs, restricted, draws);
            double rate =
                report.attempts > 0 ? 100.0 * report.built / static_cast<double>(report.attempts) : 0;
            line << "accepted " << report.built << "/" << report.attempts << " (" << std::fixed
                 << std::setprecision(1) << rate << "%), mean " << std::setprecision(2)
                 << static_cast<double>(report.attempts) / report.built << " attempts, sample answer \""
                 << to_utf8(report.sample) << "\"";
            std::cout << line.str() << '\n';
            if (!print_quality(file + " task " + std::to_string(t), report.quality, strict))
                sound = false;
            for (const std::string &fault : report.faults) {
                std::cout << file << " task " << t << ": FAULT: " << fault << '\n';
                sound = false;
            }
        } catch (const Refused &refused) {
            std::cout << line.str() << "FAULT: " << refused.what() << '\n';
            sound = false;
        }
    }
    return sound;
}

} // namespace

void add_check_command(CLI::App &app, int &exit_code) {
    // Shared with the callback, because the options write into these fields and the callback reads
    // them after this function has returned. exit_code is held by reference and must live until
    // the parsing is over.
    auto args = std::make_shared<CheckArgs>();
    CLI::App *command = app.add_subcommand(
        "check", "for task authors: build every task of the blocks through the real attempt loop, report the "
                 "acceptance rate and a sample answer, and every fault with file and task number");
    command->add_option("FILES", args->files, "block files (.zbk)")->required();
    command->add_option("--runs", args->runs, "instances built of every task (default 50)")
        ->check(CLI::Range(1, 100000));
    command->add_flag("--strict", args->strict,
                      "quality warnings (few distinct instances, giveaway or ambiguous options, trivial "
                      "instances) count as faults");
    add_draw_options(*command, args->draws);
    command->callback([args, &exit_code] {
        exit_code = run_command([&] {
            RandomStream draws = stream_of(args->draws);
            bool sound = true;
            // check_block stands left of && so that it runs for every file; the other way round,
            // the first bad file would keep the later ones from being checked.
            for (const std::string &file : args->files)
                sound = check_block(file, args->runs, args->strict, draws) && sound;
            // Thrown only after all files are reported; run_command turns it into exit status 1.
            if (!sound)
                throw Refused("some tasks cannot be built or show faults (lines with FAULT above)");
        });
    });
}

} // namespace varitask::cli
