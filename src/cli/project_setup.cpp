#include "cli/project_setup.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"
#include "tasks/project_file.h"
#include "tasks/project_tables.h"

#include <array>
#include <charconv>
#include <filesystem>

namespace varitask::cli {

std::string open_project_file(ProgramState &s, const std::string &path_utf8) {
    std::string date = read_project(s, fs_path(to_cp1251(path_utf8, "the project path")));
    // The window lets an empty project press on; a command would only write empty variants.
    if (s.block_count < 1) {
        std::string hint = std::filesystem::path(path_utf8).extension() == ".zbk"
                               ? " (a task block is built with --block FILE.zbk --tasks 1,2,...)"
                               : "";
        throw Refused(path_utf8 + ": the project holds no tasks" + hint);
    }
    return date;
}

void open_block(ProgramState &s, const std::string &path_utf8) {
    append_block(s, to_cp1251(path_utf8, "the block path"));
}

void require_task(const ProgramState &s, const std::string &path_utf8, int task) {
    // Compares with s.kol, so the block must be open before this is called.
    if (task < 1 || task > s.kol)
        throw Refused(path_utf8 + " holds tasks 1 to " + std::to_string(static_cast<int>(s.kol)) +
                      "; there is no task " + std::to_string(task));
}

void open_block_project(ProgramState &s, const std::string &path_utf8, const std::vector<int> &tasks,
                        bool one_of) {
    open_block(s, path_utf8);
    std::array<bool, 15> ticked{};
    for (int t : tasks) {
        require_task(s, path_utf8, t);
        ticked[static_cast<std::size_t>(t - 1)] = true;
    }
    select_tasks(s, ticked, one_of);
}

std::vector<int> task_numbers(const std::string &list) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int n = 0;
        auto [stop, error] = std::from_chars(item.data(), item.data() + item.size(), n);
        if (item.empty() || error != std::errc() || stop != item.data() + item.size())
            throw Refused("--tasks takes task numbers separated by commas (1,3,5); \"" + item +
                          "\" is not one");
        numbers.push_back(n);
        if (comma == std::string::npos)
            return numbers;
        start = comma + 1;
    }
}

} // namespace varitask::cli
