#include "grading/class_list.h"

#include "core/files.h"
#include "core/refused.h"

#include <sstream>

namespace varitask {

std::map<int, std::string> read_class_list(const std::filesystem::path &file) {
    std::map<int, std::string> names;
    for (auto &[number, pupil] : read_class_pupils(file))
        names[number] = std::move(pupil.name);
    return names;
}

std::map<int, ClassPupil> read_class_pupils(const std::filesystem::path &file) {
    std::istringstream in(read_file(file, class_list_caps));
    std::map<int, ClassPupil> names;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line_number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::size_t semi = line.find(';');
        std::string num = line.substr(0, semi);
        num.erase(0, num.find_first_not_of(" \t"));
        num.erase(num.find_last_not_of(" \t") + 1);
        bool whole =
            !num.empty() && num.size() <= 3 && num.find_first_not_of("0123456789") == std::string::npos;
        if (!whole) {
            if (line_number == 1)
                continue; // a header line
            throw Refused("the class list " + shown(file) + ", line " + std::to_string(line_number) +
                          ": \"number;name\" expected");
        }
        ClassPupil pupil;
        if (semi != std::string::npos) {
            std::string rest = line.substr(semi + 1);
            std::size_t second = rest.find(';');
            pupil.name = rest.substr(0, second);
            if (second != std::string::npos) {
                pupil.id = rest.substr(second + 1);
                pupil.id.erase(0, pupil.id.find_first_not_of(" \t"));
                pupil.id.erase(pupil.id.find_last_not_of(" \t") + 1);
            }
        }
        names[std::stoi(num)] = std::move(pupil);
    }
    return names;
}

} // namespace varitask
