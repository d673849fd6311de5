#pragma once
// The program run as a teacher runs it, on files in a fresh folder: its exit status, what it
// printed, and what it left on the disk.
#include "../exports/tools.h"
#include "../tasks/temp_dir.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace varitask::testing {

struct Ran {
    int status = -1; ///< the exit status; -1 when the program did not exit (a signal)
    std::string out, err;
};

inline std::string shell_quoted(const std::string &text) {
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// Runs the program with the arguments in `folder`; `tail` is put after them as it stands (a
/// redirection), `before` ahead of the program in its shell ("ulimit -f 16;").
inline Ran run_program(const std::filesystem::path &folder, const std::vector<std::string> &args,
                       const std::string &tail = "", const std::string &before = "") {
    std::string err = (folder / "stderr.txt").string();
    std::string command = "cd " + shell_quoted(folder.string()) + " && " + before +
                          " exec env QT_QPA_PLATFORM=offscreen " + shell_quoted(VARITASK_PROGRAM);
    for (const std::string &a : args)
        command += " " + shell_quoted(a);
    command += " 2>" + shell_quoted(err) + " " + tail;
    CommandRun ran = run_command(command);
    Ran r{ran.status, std::move(ran.out), TempDir::read(err)};
    std::filesystem::remove(err);
    return r;
}

/// A shipped block file.
inline std::string shipped_block(const std::string &name) {
    return (std::filesystem::path(VARITASK_DATA) / "blocks" / name).string();
}

/// The text of a PDF, or of its pages from `first` to `last`.
inline std::string pdf_text(const std::filesystem::path &pdf, int first = 0, int last = 0) {
    std::string command = "pdftotext -q";
    if (first > 0)
        command += " -f " + std::to_string(first) + " -l " + std::to_string(last);
    command += " " + shell_quoted(pdf.string()) + " -";
    return output_of(command);
}

} // namespace varitask::testing
