// `varitask grade`: scanned answer sheets read into the series store, graded, and the tables out.
#include "cli/commands.h"
#include "cli/common.h"
#include "cli/stop_signals.h"
#include "core/files.h"
#include "core/pending_file.h"
#include "core/refused.h"
#include "grading/annotate.h"
#include "grading/class_list.h"
#include "grading/grade_reports.h"
#include "grading/grading.h"
#include "platform/gui_app.h"
#include "results/marks.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace varitask::cli {
namespace {

struct GradeArgs {
    std::string store;
    std::vector<std::string> scans, sets, assign;
    std::string csv, boxes, class_list, annotated, marks;
    int jobs = 0;
};

/// "3:5=B" → variant 3, task "5", value "B"; refused when it has no such form.
void apply_set(SeriesStore &store, const std::string &set) {
    std::size_t colon = set.find(':'), equals = set.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        throw Refused("--set \"" + printable(set) +
                      "\": VARIANT:TASK=VALUE expected (\"3:5=B\", \"3:pupil=17\")");
    std::string variant_text = set.substr(0, colon), task = set.substr(colon + 1, equals - colon - 1),
                value = set.substr(equals + 1);
    if (variant_text.empty() || variant_text.size() > 6 ||
        variant_text.find_first_not_of("0123456789") != std::string::npos)
        throw Refused("--set \"" + printable(set) + "\": the variant is a whole number");
    // The task and the value as the sheet names them, nothing around them: " 5" is no task.
    if (task != "pupil" && (task.empty() || task.size() > 6 || task[0] == '0' ||
                            task.find_first_not_of("0123456789") != std::string::npos))
        throw Refused("--set \"" + printable(set) +
                      "\": the task is its number on the sheet (\"5\") or \"pupil\"");
    if (value.empty() || value.find_first_of(" \t\r\n") != std::string::npos ||
        std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        throw Refused(
            "--set \"" + printable(set) +
            "\": the value is the boxes' letters (\"B\", \"AB\"), \"верно\", \"неверно\", \"-\" or the "
            "pupil's number, with no space");
    try {
        store_correction(store, std::stoi(variant_text), task, value);
    } catch (const Refused &e) {
        throw Refused("--set \"" + printable(set) + "\": " + e.what());
    }
}

/// "scans/b.tif:2=5" → the page 2 of scans/b.tif is variant 5 (the file as weakly_canonical
/// gives it); refused when it has no such form or the file is not there.
void add_assignment(Assignments &assigned, const std::string &text) {
    const std::size_t equals = text.rfind('='),
                      colon = equals == std::string::npos ? equals : text.rfind(':', equals);
    const std::string form = "--assign \"" + text + "\": FILE:PAGE=VARIANT expected (\"scans/b.tif:2=5\")";
    if (colon == std::string::npos || colon == 0)
        throw Refused(form);
    auto whole = [](const std::string &t) {
        return !t.empty() && t.size() <= 6 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string file = text.substr(0, colon), page = text.substr(colon + 1, equals - colon - 1),
                      variant = text.substr(equals + 1);
    if (!whole(page) || !whole(variant) || std::stoi(page) < 1 || std::stoi(variant) < 1)
        throw Refused(form);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw Refused("--assign \"" + text + "\": the scan " + file + " does not exist");
    assigned[{std::filesystem::weakly_canonical(file, ec), std::stoi(page)}] = std::stoi(variant);
}

std::string page_line(const PageOutcome &out) {
    const SheetGrade &g = *out.grade;
    std::string line = out.file + " page " + std::to_string(out.page) + ": variant " +
                       std::to_string(g.variant) + ", pupil " + (g.pupil ? std::to_string(*g.pupil) : "?") +
                       ", score " + std::to_string(g.score) + "/" + std::to_string(g.max) +
                       (out.assigned                         ? ", variant assigned"
                        : out.identified_by == "second code" ? ", by the second code"
                                                             : "");
    std::string notes;
    for (const TaskGrade &t : g.tasks)
        if (!t.flagged && !t.note.empty())
            notes += (notes.empty() ? "" : ", ") + ("задание " + std::to_string(t.task) + ": " + t.note);
    if (!notes.empty())
        line += ", " + notes;
    if (g.needs_review()) {
        line += ", review:";
        for (std::size_t i = 0; i < g.flags.size(); ++i)
            line += (i == 0 ? " " : ", ") + g.flags[i];
    }
    return line;
}

/// A bar of 40 characters on stderr: scans done of all, and the pages read so far (graded or
/// not), so that a long PDF shows its progress page by page.
void show_progress(std::size_t done, std::size_t total, int pages, int read) {
    std::size_t filled = total > 0 ? 40 * done / total : 40;
    std::cerr << "\r[" << std::string(filled, '#') << std::string(40 - filled, ' ') << "] " << done << "/"
              << total << " scans, " << pages << " pages graded of " << read << " read" << std::flush;
}

int grade(const GradeArgs &args) {
    if (args.jobs < 0)
        throw Refused("--jobs takes a number of threads from 1 on (0: one per core)");
    SeriesStore store = SeriesStore::open(args.store);
    std::map<int, std::string> names;
    if (!args.class_list.empty())
        names = read_class_list(args.class_list);
    std::vector<std::filesystem::path> scans = scan_files(args.scans);
    // No table replaces the store, a scan or the class list, nor another table.
    std::vector<NamedFile> inputs{{"the series store", args.store}}, outputs;
    if (!args.class_list.empty())
        inputs.push_back({"--class-list", args.class_list});
    for (const std::filesystem::path &scan : scans)
        inputs.push_back({"the scan", scan});
    for (const auto &[option, file] : {std::pair<const char *, const std::string &>{"--csv", args.csv},
                                       {"--boxes", args.boxes},
                                       {"--annotated", args.annotated}})
        if (!file.empty())
            outputs.push_back({option, file});
    refuse_clashing_files(inputs, outputs);
    // Temporaries of these tables that a killed grading run left go first (only those), before
    // the store is written.
    int stale = 0;
    for (const std::string &out : {args.csv, args.boxes, args.annotated})
        if (!out.empty())
            stale += remove_stale_temporaries_of(out, "the file");
    if (stale > 0)
        std::cerr << "varitask: removed " << stale << " temporary file" << (stale == 1 ? "" : "s")
                  << " that an interrupted run left" << std::endl;
    const MarkScale scale =
        series_marks(store, args.marks.empty() ? std::nullopt : std::optional(args.marks));
    for (const std::string &set : args.sets)
        apply_set(store, set);
    Assignments assigned;
    for (const std::string &a : args.assign)
        add_assignment(assigned, a);

    std::unique_ptr<AnnotatedCopies> annotated;
    if (!args.annotated.empty()) {
        ensure_gui_application();
        annotated = std::make_unique<AnnotatedCopies>(args.annotated);
    }
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    int refused = 0, pages = 0;
    std::vector<std::string> to_assign; // "FILE:PAGE" of sheets whose code cannot be read
    std::size_t scans_done = 0;
    std::string last_file;
    StopOnSignals signals;
    grade_scans(
        store, scans,
        [&](const PageOutcome &out) {
            if (terminal)
                std::cerr << "\r\033[K";
            if (out.file != last_file) {
                if (!last_file.empty())
                    ++scans_done;
                last_file = out.file;
            }
            if (out.grade) {
                ++pages;
                std::cout << printable(page_line(out)) << std::endl;
                if (annotated)
                    annotated->add(out);
            } else {
                ++refused;
                std::cerr << "varitask: " << printable(out.refusal) << std::endl;
                if (out.unidentified)
                    to_assign.push_back(out.file + ":" + std::to_string(out.page));
            }
            if (terminal)
                show_progress(scans_done, scans.size(), pages, pages + refused);
        },
        &StopOnSignals::requested(), args.jobs, assigned);
    if (terminal)
        std::cerr << "\r\033[K" << std::flush;
    if (!to_assign.empty()) {
        std::cerr << "varitask: " << to_assign.size() << (to_assign.size() == 1 ? " sheet" : " sheets")
                  << " not identified; name the variant of each and grade again:";
        for (const std::string &page : to_assign)
            std::cerr << " --assign '" << printable(page) << "=VARIANT'";
        std::cerr << std::endl;
    }
    if (StopOnSignals::requested().load()) {
        std::cerr << "varitask: interrupted after " << pages << " graded pages; they are in the store"
                  << std::endl;
        return StopOnSignals::exit_status();
    }
    if (!args.csv.empty())
        write_file_atomically(args.csv, grades_csv(store, names, [&](int score, int max) {
                                  return mark_of(scale, score, max);
                              }));
    if (!args.boxes.empty())
        write_file_atomically(args.boxes, boxes_csv(store));
    if (annotated && annotated->pages() > 0)
        annotated->commit();
    return refused > 0 ? 1 : 0;
}

} // namespace

void add_grade_command(CLI::App &app, int &exit_code) {
    auto args = std::make_shared<GradeArgs>();
    CLI::App *command = app.add_subcommand("grade", grade_command_summary);
    command->add_option("FILE", args->store, "the series store (.vtseries)")->required();
    command->add_option("SCAN", args->scans,
                        "scans: images (PNG, JPEG, TIFF, BMP), PDFs, or folders of them");
    command->add_option(
        "--csv", args->csv,
        "the grade table: file, page, variant, pupil, score, max, percent, mark, flagged, answers");
    command->add_option("--boxes", args->boxes,
                        "the box table: file, page, variant, task, option, darkness, state");
    command->add_option("--set", args->sets, "a correction VARIANT:TASK=VALUE (\"3:5=B\", \"3:pupil=17\")");
    command->add_option(
        "--annotated", args->annotated,
        "OUT.pdf: the graded sheets with right, wrong and unclear boxes circled and the score");
    command->add_option(
        "--assign", args->assign,
        "FILE:PAGE=VARIANT: the variant of a sheet whose code cannot be read (\"scans/b.tif:2=5\")");
    command->add_option("--jobs", args->jobs, "threads that read the pages (default: one per core)");
    command->add_option("--class-list", args->class_list,
                        "pupils.csv with \"number;name\" lines: names in the table");
    command->add_option(
        "--marks", args->marks,
        "the least percent for the marks 3, 4, 5 in the table: \"3:50,4:70,5:85\" (kept in the store)");
    command->callback([args, &exit_code] {
        int status = 0;
        exit_code = run_command([&] { status = grade(*args); });
        if (exit_code == 0)
            exit_code = status;
    });
}

} // namespace varitask::cli
