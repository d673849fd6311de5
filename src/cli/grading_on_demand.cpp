// The grading code, and OpenCV, poppler and zxing with it, live in a module of their own that the
// program loads only to grade and to show results: `varitask grade`, `varitask results`, the scan
// review dialog and the results dialog. Every other command, and the window until one of the
// dialogs opens, starts without them.
#include "app/results_open.h"
#include "app/scan_review_open.h"
#include "cli/commands.h"
#include "core/refused.h"

#include <CLI/CLI.hpp>

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace varitask {
namespace {

constexpr const char *module_name = "libvaritask_grading.so";

/// The module beside the program (its build folder), else where it is installed beside bin/.
std::vector<std::filesystem::path> module_places() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path folder = ec ? std::filesystem::path(".") : exe.parent_path();
    return {folder / module_name, folder / VARITASK_MODULE_FROM_BIN / module_name};
}

/// The module, loaded on the first call; refused, naming where it was looked for, when it cannot be.
void *grading_module() {
    static std::mutex mutex;
    static void *handle = nullptr;
    std::lock_guard lock(mutex);
    if (handle != nullptr)
        return handle;
    std::string why;
    for (const std::filesystem::path &place : module_places()) {
        std::error_code ec;
        if (!std::filesystem::exists(place, ec)) {
            why += "\n  " + place.string() + ": missing";
            continue;
        }
        handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            return handle;
        const char *error = ::dlerror();
        why += "\n  " + place.string() + ": " + (error ? error : "cannot be loaded");
    }
    throw Refused("the grading module " + std::string(module_name) +
                  " cannot be loaded (reinstall the program):" + why);
}

template <class Function> Function *module_entry(const char *name) {
    void *entry = ::dlsym(grading_module(), name);
    if (entry == nullptr)
        throw Refused("the grading module " + std::string(module_name) + " lacks " + name +
                      ": it belongs to another version of the program");
    return reinterpret_cast<Function *>(entry);
}

} // namespace

namespace cli {

namespace {

/// A command of the module as the program has it: the module is loaded when it runs, and parses
/// the command's words itself, --help too.
void add_module_command(CLI::App &app, int &exit_code, const char *name, const char *summary,
                        const char *entry) {
    CLI::App *command = app.add_subcommand(name, summary);
    command->prefix_command();
    command->set_help_flag();
    command->allow_extras();
    command->callback([command, name, entry, &exit_code] {
        std::vector<std::string> words{"varitask", name};
        for (std::string &word : command->remaining())
            words.push_back(std::move(word));
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        try {
            auto *command_main = module_entry<int(int, char **)>(entry);
            exit_code = command_main(static_cast<int>(words.size()), argv.data());
        } catch (const Refused &refused) {
            std::cerr << "varitask: " << refused.what() << '\n';
            exit_code = 1;
        }
    });
}

} // namespace

void add_grade_command_on_demand(CLI::App &app, int &exit_code) {
    add_module_command(app, exit_code, "grade", grade_command_summary, "varitask_grade_main");
}

void add_results_command_on_demand(CLI::App &app, int &exit_code) {
    add_module_command(app, exit_code, "results", results_command_summary, "varitask_results_main");
}

} // namespace cli

namespace app {

ScanReviewDialog *new_scan_review_dialog(const std::filesystem::path &folder, QWidget *parent) {
    auto *make = module_entry<ScanReviewDialog *(const std::filesystem::path &, QWidget *)>(
        "varitask_new_scan_review_dialog");
    return make(folder, parent);
}

ResultsDialog *new_results_dialog(const std::filesystem::path &folder, const std::filesystem::path &store,
                                  QWidget *parent) {
    auto *make = module_entry<ResultsDialog *(const std::filesystem::path &, const std::filesystem::path &,
                                              QWidget *)>("varitask_new_results_dialog");
    return make(folder, store, parent);
}

} // namespace app
} // namespace varitask
