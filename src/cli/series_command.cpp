// What a series store holds: `series show` for the teacher, `sheets layout` for a reader of the
// answer sheets.
#include "cli/commands.h"
#include "cli/common.h"
#include "store/series_store.h"

#include <iostream>
#include <memory>

namespace varitask::cli {
namespace {

// Prints one "name value" line per property, and the store is closed when the function returns.
void show(const std::string &file) {
    SeriesStore store = SeriesStore::open(file);
    SeriesStore::Summary s = store.summary();
    std::cout << "series " << s.id << '\n'
              << "seed " << s.seed << '\n'
              << "date " << s.date << '\n'
              << "created " << s.created << '\n';
    // The range of numbers is printed only when there are variants, since an empty series has no
    // first or last one.
    if (s.variants == 0)
        std::cout << "variants none\n";
    else
        std::cout << "variants " << s.variants << " (" << s.first << " to " << s.last << ")\n";
    std::cout << "tasks " << s.tasks << '\n' << "sheets " << (s.sheets.empty() ? "none" : s.sheets) << '\n';
}

} // namespace

void add_series_commands(CLI::App &app, int &exit_code) {
    // CLI11 fills this string during the parse, after this function has returned, so it is shared
    // with the callback and not a local.
    auto file = std::make_shared<std::string>();
    CLI::App *series = app.add_subcommand("series", "what a series store (.vtseries) holds");
    series->require_subcommand(1);
    CLI::App *show_command = series->add_subcommand(
        "show", "the series of a store: its id, seed, date, variants, tasks and where its sheets are");
    show_command->add_option("FILE", *file, "the series store (.vtseries)")->required();
    show_command->callback([file, &exit_code] { exit_code = run_command([&] { show(*file); }); });

    // A second string of its own, so the FILE of `sheets layout` and the FILE of `series show`
    // never write to the same place.
    auto layout_file = std::make_shared<std::string>();
    CLI::App *sheets = app.add_subcommand("sheets", "the answer sheets of a series");
    sheets->require_subcommand(1);
    CLI::App *layout = sheets->add_subcommand(
        "layout", "where every mark, code and box of each sheet stands, as JSON (PDF points, y downward)");
    layout->add_option("FILE", *layout_file, "the series store (.vtseries)")->required();
    layout->callback([layout_file, &exit_code] {
        // The store is a temporary that lives to the end of this statement. If opening it or
        // building the JSON throws, nothing has been written to stdout yet.
        exit_code = run_command([&] { std::cout << SeriesStore::open(*layout_file).sheets_json() << '\n'; });
    });
}

} // namespace varitask::cli
