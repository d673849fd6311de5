#include "window/project_file.h"

#include "core/files.h"
#include "core/refused.h"
#include "tasks/project_file.h"

namespace varitask {

std::string project_text(const WindowState &s) {
    return project_text(s.engine, s.form.Text6.caption);
}

void save_project(WindowState &s) {
    // A bare mode value is not a path, so it must not become a file name.
    if (s.Text8.empty() || s.Text8 == "0" || s.Text8 == "1" || s.Text8 == "2")
        throw Refused("no file name was given for the project");
    write_file_atomically(fs_path(s.Text8), project_text(s));
    s.Text8 = "0";
}

void open_project(WindowState &s) {
    if (s.Text4.empty())
        throw Refused("no project file was chosen");
    // If this throws, no window field has been touched yet.
    std::string date = read_project(s.engine, fs_path(s.Text4));
    s.form.Text6.caption = date;
    s.Text8 = "0";
    s.Text4.clear();
    s.form.Command3.enabled = true;
}

} // namespace varitask
