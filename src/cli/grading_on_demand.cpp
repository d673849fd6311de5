// The grading code, and OpenCV, poppler and zxing with it, live in a module of their own that the
// program loads only to grade: `varitask grade` and the scan review dialog. Every other command,
// and the window until the dialog opens, starts without them.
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

void add_grade_command_on_demand(CLI::App &app, int &exit_code) {
    CLI::App *command = app.add_subcommand("grade", grade_command_summary);
    // Everything after "grade", --help too, goes to the module's own command, parsed there.
    command->prefix_command();
    command->set_help_flag();
    command->allow_extras();
    command->callback([command, &exit_code] {
        std::vector<std::string> words{"varitask", "grade"};
        for (std::string &word : command->remaining())
            words.push_back(std::move(word));
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        try {
            auto *grade_main = module_entry<int(int, char **)>("varitask_grade_main");
            exit_code = grade_main(static_cast<int>(words.size()), argv.data());
        } catch (const Refused &refused) {
            std::cerr << "varitask: " << refused.what() << '\n';
            exit_code = 1;
        }
    });
}

} // namespace cli

namespace app {

ScanReviewDialog *new_scan_review_dialog(const std::filesystem::path &folder, QWidget *parent) {
    auto *make = module_entry<ScanReviewDialog *(const std::filesystem::path &, QWidget *)>(
        "varitask_new_scan_review_dialog");
    return make(folder, parent);
}

} // namespace app
} // namespace varitask
