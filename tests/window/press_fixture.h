#pragma once

#include "../tasks/temp_dir.h"
#include "core/cp1251.h"
#include "core/random_stream.h"
#include "platform/canvas_qt.h"
#include "variants/press.h"
#include "window/window_ops.h"
#include "window/window_press.h"
#include "window/window_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varitask::testing {

/// A parameter line whose letters draw fixed values: a, b, c, d as given, the others 1.
inline std::string fixed_line(int a, int b, int c = 1, int d = 1) {
    auto key = [](const char *name, int value) {
        return std::string(name) + "=0;" + name + "s=" + std::to_string(value) + ";";
    };
    return "%" + key("a", a) + key("b", b) + key("c", c) + key("d", d) + key("e", 1) + key("f", 1) + "fz=1;" +
           key("g", 1) + "gz=1;";
}

/// One task record of a block, written as a task author would (UTF-8 here).
struct TaskText {
    std::string question = "Решите уравнение:";
    std::vector<std::string> options = {"пр", "a", "a", "a"};
    std::string expression = "ax+b=0";
    std::string params = fixed_line(2, -6);
    std::string type = "$kv_urv n c n n 1";
    std::string restriction = "%nd";
};

/// A working folder, blocks written into it, and a window state that opens and adds them.
class PressTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_up(s, "21.12.2005");
        workdir = dir.path() / "work";
        std::filesystem::create_directories(workdir / "ImageF");
        services = Services{&canvas, workdir};
    }

    /// A block file of these tasks (windows-1251, CR LF), numbered 1, 2, 3 ...
    std::filesystem::path block(const std::string &name, const std::vector<TaskText> &tasks,
                                int header_count = 0) {
        std::string text =
            "Проверка|" + std::to_string(header_count > 0 ? header_count : tasks.size()) + "\r\n";
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            const TaskText &t = tasks[i];
            text += std::to_string(i + 1) + "\r\n";
            if (!t.question.empty())
                text += "!" + t.question + "\r\n";
            for (const std::string &o : t.options)
                text += "#" + o + "\r\n";
            text +=
                "&" + t.expression + "\r\n" + t.params + "\r\n" + t.type + "\r\n" + t.restriction + "\r\n";
        }
        text += "end\r\n";
        return dir.write(name, cp(text));
    }

    /// Opens the block in the window and adds the ticked tasks (all of them, or one of them).
    void add_block(const std::filesystem::path &path, const std::vector<int> &ticked, bool one_of = false) {
        s.Text4 = path_text_of(path);
        s.Text8 = "0";
        complete_block_opening(s);
        for (int t : ticked)
            s.form.Check1[t - 1].ticked = true;
        s.form.Check2.ticked = !one_of;
        s.form.Check3.ticked = one_of;
        add_to_project(s);
    }

    static std::string path_text_of(const std::filesystem::path &path) { return cp(path.string()); }

    /// A document of the working folder as UTF-8 lines.
    std::vector<std::string> lines(const std::string &name) const {
        std::string text = to_utf8(TempDir::read(workdir / name));
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << name << " ends without CR LF";
        return out;
    }

    /// Command3 as the window presses it, with the fixture's series seed.
    PressOutcome press(WindowPress how = {}) {
        if (!how.seed)
            how.seed = seed;
        return press_command3(s, services, how);
    }

    std::uint64_t seed = 5;

    TempDir dir;
    std::filesystem::path workdir;
    WindowState s;
    QtCanvas canvas;
    Services services;
};

} // namespace varitask::testing
